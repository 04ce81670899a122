// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "progress_parts.h"

namespace quorvel {

// Has the system hand out the memory of a buffer not yet written (populatePages), a step at a
// time on up to threads threads at once (4 at most), which for a big buffer is much sooner than one
// page at a time as it is first written; told(bytes) after each step, from the thread that took it,
// and no more steps are taken once stop() says so. Where the system cannot, the first writes pay
// for the pages as before.
void populateInParallel(char* data, std::size_t size, std::size_t threads,
                        const std::function<void(std::size_t bytes)>& told,
                        const std::function<bool()>& stop = {});

// A string sized on threads of its own while its owner does other work: its memory handed out
// (populateInParallel) and then cleared as it is sized. For a big string that takes seconds, much
// of them spent waiting on the machine underneath, which the owner need not wait for.
class BackgroundSizing {
  public:
    // text holds nothing and has room for size bytes; the owner leaves it alone until wait()
    // returns. Up to threads threads hand out its memory.
    BackgroundSizing(std::string& text, std::size_t size, std::size_t threads);
    // Stops what is left of the work, if wait() was not called, and waits for the threads.
    ~BackgroundSizing();
    BackgroundSizing(const BackgroundSizing&) = delete;
    BackgroundSizing& operator=(const BackgroundSizing&) = delete;

    // Returns once the string is sized, telling progress how far the work has come (from this
    // thread, as the work goes on). What progress throws comes out, and the work stops.
    void wait(const ProgressReport& progress);

  private:
    void work();
    // One step done, of bytes.
    void stepDone(std::size_t bytes);

    std::string& text_;
    std::size_t size_;
    std::size_t threads_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t done_ = 0;  // bytes handed out, then bytes sized: of 2 * size_
    bool finished_ = false;
    std::atomic<bool> stopping_{false};
    std::exception_ptr error_;
    // Where wait() does the work itself, for want of a thread: its progress, told at each step.
    const ProgressReport* inlineProgress_ = nullptr;
    std::thread thread_;
};

}  // namespace quorvel
