// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "parallel_work.h"

#include <algorithm>
#include <utility>

namespace quorvel {
namespace {

// Runs work(worker), keeping what it raises in firstError (under mutex) unless an earlier work
// raised something first: an exception must not leave a thread's function, which would end the
// program.
void runKeepingFirstError(const std::function<void(std::size_t worker)>& work, std::size_t worker,
                          std::mutex& mutex, std::exception_ptr& firstError) {
    try {
        work(worker);
    } catch (...) {
        const std::lock_guard<std::mutex> lock(mutex);
        if (!firstError) {
            firstError = std::current_exception();
        }
    }
}

}  // namespace

void runInParallel(std::size_t workers, const std::function<void(std::size_t worker)>& work) {
    std::mutex firstErrorMutex;
    std::exception_ptr firstError;
    const auto guarded = [&](std::size_t worker) {
        runKeepingFirstError(work, worker, firstErrorMutex, firstError);
    };
    std::vector<std::thread> threads;
    std::size_t started = 1;
    try {
        threads.reserve(workers > 0 ? workers - 1 : 0);
        for (; started < workers; ++started) {
            threads.emplace_back(guarded, started);
        }
    } catch (...) {
        // Fewer threads than asked for (the system had none to give, or no memory for one): the
        // works not started run below, on this thread.
    }
    for (std::size_t worker = 0; worker < workers; ++worker) {
        if (worker == 0 || worker >= started) {
            guarded(worker);
        }
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    if (firstError) {
        std::rethrow_exception(firstError);
    }
}

WorkerPool::WorkerPool(std::size_t threads) : size_(std::max<std::size_t>(1, threads)) {
    try {
        threads_.reserve(size_ - 1);
        for (std::size_t worker = 1; worker < size_; ++worker) {
            threads_.emplace_back([this, worker] { serve(worker); });
        }
    } catch (...) {
        // Fewer threads than asked for: run() has the caller do the works left over.
    }
}

WorkerPool::~WorkerPool() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        closing_ = true;
    }
    started_.notify_all();
    for (std::thread& thread : threads_) {
        thread.join();
    }
}

void WorkerPool::run(std::size_t workers, const std::function<void(std::size_t worker)>& work) {
    const std::size_t threaded = std::min(workers, threads_.size() + 1);
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        work_ = &work;
        workers_ = threaded;
        running_ = threaded > 0 ? threaded - 1 : 0;
        firstError_ = nullptr;
        ++round_;
    }
    started_.notify_all();
    for (std::size_t worker = 0; worker < workers; ++worker) {
        if (worker == 0 || worker >= threaded) {
            guarded(worker, work);
        }
    }
    std::unique_lock<std::mutex> lock(mutex_);
    ended_.wait(lock, [this] { return running_ == 0; });
    work_ = nullptr;
    if (firstError_) {
        std::rethrow_exception(std::exchange(firstError_, nullptr));
    }
}

void WorkerPool::serve(std::size_t worker) {
    std::uint64_t seen = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    while (true) {
        started_.wait(lock, [&] { return closing_ || round_ != seen; });
        if (closing_) {
            return;
        }
        seen = round_;
        if (worker >= workers_) {
            continue;
        }
        const std::function<void(std::size_t worker)>& work = *work_;
        lock.unlock();
        guarded(worker, work);
        lock.lock();
        if (--running_ == 0) {
            ended_.notify_all();
        }
    }
}

void WorkerPool::guarded(std::size_t worker, const std::function<void(std::size_t worker)>& work) {
    runKeepingFirstError(work, worker, mutex_, firstError_);
}

}  // namespace quorvel
