// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "background_sizing.h"

#include <algorithm>
#include <atomic>
#include <system_error>

#include "memory_pages.h"
#include "parallel_work.h"

namespace quorvel {
namespace {

// The work is done and told in steps of this much: a stop never waits for more.
constexpr std::size_t kStep = std::size_t{2} << 20;
// The most threads that ask for memory at once: more wait on one another.
constexpr std::size_t kPopulatingThreads = 4;

}  // namespace

void populateInParallel(char* data, std::size_t size, std::size_t threads,
                        const std::function<void(std::size_t bytes)>& told,
                        const std::function<bool()>& stop) {
    std::atomic<std::size_t> nextStep{0};
    runInParallel(std::clamp<std::size_t>(threads, 1, kPopulatingThreads), [&](std::size_t) {
        for (std::size_t from = nextStep.fetch_add(kStep); from < size;
             from = nextStep.fetch_add(kStep)) {
            if (stop && stop()) {
                return;
            }
            const std::size_t step = std::min(kStep, size - from);
            if (!populatePages(data + from, step)) {
                nextStep = size;
            }
            told(step);
        }
    });
}

BackgroundSizing::BackgroundSizing(std::string& text, std::size_t size, std::size_t threads)
    : text_(text), size_(size), threads_(threads) {
    try {
        thread_ = std::thread([this] { work(); });
    } catch (const std::system_error&) {
        // No thread to give: wait() does the work itself.
    }
}

BackgroundSizing::~BackgroundSizing() {
    stopping_ = true;
    if (thread_.joinable()) {
        thread_.join();
    }
}

void BackgroundSizing::wait(const ProgressReport& progress) {
    const std::size_t total = 2 * size_;
    if (thread_.joinable()) {
        std::unique_lock<std::mutex> lock(mutex_);
        std::size_t told = total + 1;
        while (!finished_) {
            if (done_ != told) {
                told = done_;
                lock.unlock();
                if (progress) {
                    progress(told, total);
                }
                lock.lock();
                continue;
            }
            changed_.wait(lock);
        }
        lock.unlock();
        thread_.join();
    } else {
        inlineProgress_ = &progress;
        work();
    }
    if (error_) {
        std::rethrow_exception(error_);
    }
    if (progress) {
        progress(total, total);
    }
}

void BackgroundSizing::work() {
    try {
        populateInParallel(
            text_.data(), size_, threads_, [this](std::size_t bytes) { stepDone(bytes); },
            [this] { return stopping_.load(); });
        // Then cleared a step at a time, as the string is sized.
        while (text_.size() < size_ && !stopping_) {
            const std::size_t step = std::min(kStep, size_ - text_.size());
            text_.resize(text_.size() + step);
            stepDone(step);
        }
    } catch (...) {
        stopping_ = true;
        const std::lock_guard<std::mutex> lock(mutex_);
        error_ = std::current_exception();
    }
    const std::lock_guard<std::mutex> lock(mutex_);
    finished_ = true;
    changed_.notify_all();
}

void BackgroundSizing::stepDone(std::size_t bytes) {
    std::size_t done = 0;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        done = done_ += bytes;
    }
    changed_.notify_all();
    // Done on the owner's thread, it is told on as it goes, and a throw from progress stops it.
    if (inlineProgress_ != nullptr && *inlineProgress_) {
        try {
            (*inlineProgress_)(done, 2 * size_);
        } catch (...) {
            stopping_ = true;
            throw;
        }
    }
}

}  // namespace quorvel
