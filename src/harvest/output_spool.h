// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

#include "file_descriptor.h"

namespace quorvel {

// What one input gives the output, in order, while it is worked on: bytes of the output and
// words for standard error. The output is written one input after another, so an input worked
// on before its turn keeps what it gives here: in memory up to a megabyte, then in an
// unnamed temporary file, so that no number of inputs done early holds much memory.
class OutputSpool {
  public:
    struct Entry {
        std::string bytes;     // of the output, or a message's words
        bool message = false;  // words for standard error about input, not output
        bool failure = false;  // a message of something that could not be harvested
        std::string input;
    };

    void addOutput(std::string bytes);
    void addMessage(std::string input, std::string words, bool failure);
    // Nothing more will come.
    void close();

    // The next entry, waiting for it; none once the spool is closed and read to its end, or
    // once stop is set.
    std::optional<Entry> next(const std::atomic<bool>& stop);

  private:
    struct Held {
        std::string bytes;
        bool message = false;
        bool failure = false;
        std::string input;
        bool inFile = false;
        std::size_t fileOffset = 0;
        std::size_t fileBytes = 0;
    };
    static constexpr std::size_t kMemoryBytes = std::size_t{1} << 20;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Held> held_;
    std::size_t heldInMemory_ = 0;
    FileDescriptor file_;
    std::size_t fileEnd_ = 0;
    bool closed_ = false;
};

}  // namespace quorvel
