// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "input_list.h"
#include "page_output.h"

namespace quorvel {

struct BatchOptions {
    OutputOptions output;
    bool sort = false;  // each page's records sorted as the full edition's Sort sorts them
    unsigned jobs = 1;
};

// How far a batch has come, read by a progress line while it runs.
struct BatchProgress {
    std::atomic<std::uint64_t> inputsDone = 0;
    std::atomic<std::uint64_t> bytesRead = 0;
    std::atomic<std::uint64_t> pages = 0;
    std::atomic<std::uint64_t> links = 0;  // as the format writes them: lines, rows or records
    std::atomic<std::uint64_t> failures = 0;
};

// Words for the user about an input: a failure (something of it could not be harvested), or
// only a note.
struct BatchNote {
    std::string input;  // as named
    std::string words;
    bool failure = false;
};

// Where a batch's words for the user go (standard error), one at a time, in input order.
using BatchMessage = std::function<void(const BatchNote& note)>;

// Set, from a signal handler say, to end a batch as soon as it can: it throws CommandCancelled
// from the output's next piece.
using StopFlag = std::atomic<bool>;

// A batch: every input's pages harvested on jobs threads, each page's output in input order,
// records in page order, whatever the timing. The output comes a piece at a time from the
// function returned (an empty piece ends it), as the pages are done; what cannot be read is told
// to message and counted as a failure, and the rest goes on.
class BatchRun {
  public:
    BatchRun(std::vector<HarvestInput> inputs, BatchOptions options, BatchMessage message,
             BatchProgress& progress, const StopFlag& stop);
    BatchRun(const BatchRun&) = delete;
    BatchRun& operator=(const BatchRun&) = delete;
    ~BatchRun();

    // The next piece of the output; an empty one once all is written. Raises CommandCancelled
    // once stop is set.
    std::string next();

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// Whether a file's first bytes are a web archive's (any of the compressions read).
bool fileLooksLikeArchive(const std::string& path);

}  // namespace quorvel
