// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <atomic>
#include <cstddef>
#include <exception>
#include <string>

namespace quorvel {

// Thrown at a stop point of a command the user asked to stop: the command ends as a failed one
// does, everything left as it was, but with no error to show. Not an Exception, which is an error.
class CommandCancelled : public std::exception {
  public:
    const char* what() const noexcept override { return "The command was cancelled"; }
};

// A cancel that came while a pipe, a FIFO or a device was written: what had gone to the reader
// cannot be taken back, so the user is told how much it was.
class PartlyWritten : public CommandCancelled {
  public:
    PartlyWritten(const std::string& path, std::size_t written, std::size_t total)
        : message_("Save cancelled: " + std::to_string(written) + " of " + std::to_string(total) +
                   " bytes had been written to " + path + ", which cannot be taken back") {}
    const char* what() const noexcept override { return message_.c_str(); }

  private:
    std::string message_;
};

// The user's request that the running command stop, made from any thread. The command's work
// looks at it at its stop points: one relaxed load each, so they can be frequent.
class StopRequest {
  public:
    void request() noexcept { requested_.store(true, std::memory_order_relaxed); }
    void reset() noexcept { requested_.store(false, std::memory_order_relaxed); }
    bool requested() const noexcept { return requested_.load(std::memory_order_relaxed); }
    // A stop point.
    void throwIfRequested() const {
        if (requested()) {
            throw CommandCancelled();
        }
    }

  private:
    std::atomic<bool> requested_ = false;
};

}  // namespace quorvel
