// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "parallel_work.h"

#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace quorvel {

void runInParallel(std::size_t workers, const std::function<void(std::size_t worker)>& work) {
    std::mutex firstErrorMutex;
    std::exception_ptr firstError;
    // An exception must not leave a thread's function: that would end the program.
    const auto guarded = [&](std::size_t worker) {
        try {
            work(worker);
        } catch (...) {
            const std::lock_guard<std::mutex> lock(firstErrorMutex);
            if (!firstError) {
                firstError = std::current_exception();
            }
        }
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

}  // namespace quorvel
