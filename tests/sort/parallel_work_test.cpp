// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "parallel_work.h"

#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <thread>
#include <vector>

#include "exceptions.h"
#include "wait_for.h"

namespace quorvel {
namespace {

// Checks runInParallel from the caller's side: how it spreads works over threads, and how an error
// in one of them comes back. Both tests pass a lambda that takes the work's index and leaves its
// traces in captured locals, which are read only after the call has returned or thrown.
TEST(ParallelWork, runsEveryWorkOnceEachOnAThreadOfItsOwn) {
    for (const std::size_t workers : {1u, 2u, 5u}) {
        std::vector<std::atomic<int>> runs(workers);
        // Plain ids are enough here, since a work writes only the slot of its own index.
        std::vector<std::thread::id> threads(workers);
        runInParallel(workers, [&](std::size_t worker) {
            ++runs[worker];
            threads[worker] = std::this_thread::get_id();
        });
        for (std::size_t worker = 0; worker < workers; ++worker) {
            EXPECT_EQ(runs[worker], 1) << worker << " of " << workers;
            // Looking only at lower indexes compares each pair once: 10 pairs for 5 workers.
            for (std::size_t other = 0; other < worker; ++other) {
                EXPECT_NE(threads[worker], threads[other]) << worker << " and " << other;
            }
        }
        EXPECT_EQ(threads[0], std::this_thread::get_id()) << "work 0 runs on the caller's thread";
    }
}

TEST(ParallelWork, anErrorInAnyWorkReachesTheCallerOnceAllHaveEnded) {
    struct Case {
        const char* name;
        std::size_t failing;  // the work that raises
        bool outOfMemory;     // std::bad_alloc, otherwise one of the program's errors
    };
    // An exception that leaves a std::thread's function ends the program, so the errors of works 2
    // and 3 have to be carried to the caller.
    const Case cases[] = {
        {"caller's thread, out of memory", 0, true},
        {"another thread, out of memory", 2, true},
        {"another thread, program error", 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<int> ended{0};
        std::atomic<bool> failed{false};
        const auto work = [&](std::size_t worker) {
            if (worker == c.failing) {
                // Set before the throw, as the other works wait for it.
                failed = true;
                if (c.outOfMemory) {
                    throw std::bad_alloc();
                }
                throw Exception("work failed");
            }
            // The others end only after the error, so that it comes first.
            testing::waitFor([&] { return failed.load(); });
            ++ended;
        };
        if (c.outOfMemory) {
            EXPECT_THROW(runInParallel(4, work), std::bad_alloc);
        } else {
            EXPECT_THROW(runInParallel(4, work), Exception);
        }
        // Of 4 works one throws before it can count. Fewer than 3 would mean the error came out
        // while others still ran.
        EXPECT_EQ(ended, 3) << "every other work ran to its end";
    }
}

}  // namespace
}  // namespace quorvel
