// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace quorvel {

// Runs work(0) to work(workers - 1) at the same time, work(0) on the calling thread, and returns
// when all have ended. An exception from any of them (std::bad_alloc included) is raised again
// here once all have ended; when several raise one, the first to do so wins. The works must not
// wait for one another: when the system has no thread to give, the calling thread does the ones
// left over itself, one after the other.
void runInParallel(std::size_t workers, const std::function<void(std::size_t worker)>& work);

// Threads kept for several runs of works in parallel, so that a run starts no thread of its own:
// while the system hands out memory to another thread of the process, starting a thread waits for
// it to finish the step it is on (both need the same lock), and a run that starts a dozen threads
// then waits a dozen times.
class WorkerPool {
  public:
    // Up to threads works at once: threads - 1 threads of its own, and the caller's. Where the
    // system has fewer threads to give, it keeps those it could start.
    explicit WorkerPool(std::size_t threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    std::size_t size() const { return size_; }
    // As runInParallel(workers, work), on the pool's threads, work(0) on the caller's; a work
    // for which the pool has no thread is done by the caller's after its own. One run at a time.
    void run(std::size_t workers, const std::function<void(std::size_t worker)>& work);

  private:
    void serve(std::size_t worker);
    void guarded(std::size_t worker, const std::function<void(std::size_t worker)>& work);

    std::size_t size_;
    std::mutex mutex_;
    std::condition_variable started_;
    std::condition_variable ended_;
    std::uint64_t round_ = 0;  // which run the threads are asked to take part in
    const std::function<void(std::size_t worker)>* work_ = nullptr;
    std::size_t workers_ = 0;
    std::size_t running_ = 0;  // the pool's threads still at work in this run
    bool closing_ = false;
    std::exception_ptr firstError_;
    std::vector<std::thread> threads_;
};

}  // namespace quorvel
