// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <functional>

namespace quorvel::bench {

struct ChildRun {
    double seconds = 0;    // wall-clock time from start to end of the process
    double peakBytes = 0;  // the child's own peak resident memory
};

// Runs work in a child process and waits for it, so that its peak memory is its own; a child
// that fails ends the benchmark.
ChildRun runInChild(const std::function<void()>& work);

}  // namespace quorvel::bench
