// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <chrono>
#include <thread>

namespace quorvel::testing {

// Waits until done() holds, looking every millisecond. A test waits for a state, never for a
// time: the deadline only ends a wait that would otherwise hang, and is long enough for the
// busiest builder. Returns whether the state came.
template <typename Done>
bool waitFor(Done done, std::chrono::seconds deadline = std::chrono::seconds(120)) {
    const auto until = std::chrono::steady_clock::now() + deadline;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= until) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace quorvel::testing
