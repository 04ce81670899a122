// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <functional>

namespace quorvel {

// Runs work(0) to work(workers - 1) at the same time, work(0) on the calling thread, and returns
// when all have ended. An exception from any of them (std::bad_alloc included) is raised again
// here once all have ended; when several raise one, the first to do so wins. The works must not
// wait for one another: when the system has no thread to give, the calling thread does the ones
// left over itself, one after the other.
void runInParallel(std::size_t workers, const std::function<void(std::size_t worker)>& work);

}  // namespace quorvel
