// SPDX-FileCopyrightText: 2027 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "input_shard.h"

namespace quorvel {

// What one run of a batch did, told at its end, so that the log of a task on a cluster says
// what the task did.
struct RunSummary {
    struct Failure {
        std::string input;    // as named, in its bytes
        std::string problem;  // what went wrong
    };
    std::optional<InputShard> shard;  // the part harvested, where the list was cut
    std::uint64_t inputs = 0;
    std::uint64_t bytes = 0;  // the inputs', as listed
    std::uint64_t pages = 0;
    std::uint64_t links = 0;  // as the format writes them: link lines, rows, or records
    std::vector<Failure> failures;
    int status = 0;  // the exit status
    double seconds = 0;
};

// One line: "part 2 of 8: 120 inputs (1.4 GB), 5310 pages, 48211 links, 1 failure: a.warc.gz".
std::string summaryLine(const RunSummary& summary);

// The summary as a JSON object on one line, ended by a line feed; names not UTF-8 are shown
// with U+FFFD where their bytes are no character.
std::string summaryJson(const RunSummary& summary);

}  // namespace quorvel
