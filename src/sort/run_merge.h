// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "packed_line.h"
#include "record_order.h"

namespace quorvel {

// Lines of one text that are in order.
using SortedRun = std::span<const PackedLine>;

// Merges sorted runs into one order, a line at a time, by a tournament of the runs' first lines:
// the line taken is replaced by the next of its run, which plays only the matches on its way up,
// so each line costs about log2(runs) comparisons, and only of lines near at hand. Lines that
// compare equal come in no particular order.
class RunMerger {
  public:
    RunMerger(std::vector<SortedRun> runs, std::string_view text, RecordOrder& order);

    bool done() const { return runs_[winner_].empty(); }
    // The next line in order; only while not done().
    std::string_view next();

  private:
    // Whether run a's first line goes before run b's; a run that is used up never does.
    bool goesFirst(std::size_t a, std::size_t b);

    std::vector<SortedRun> runs_;      // what is left of each, with empty ones up to a power of 2
    std::vector<std::size_t> losers_;  // the run that lost the match at each inner node
    // Each run's first line, found once rather than at each of its matches.
    std::vector<std::string_view> fronts_;
    std::size_t winner_ = 0;
    std::string_view text_;
    RecordOrder& order_;
};

}  // namespace quorvel
