// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <functional>

class QObject;

namespace quorvel {

// Runs work on a thread of its own while the calling (window) thread goes on servicing the
// window: it repaints and answers the window manager, but keys and clicks wait in the queue
// until the work is over. Returns when the work has ended, rethrowing what it threw.
void runServicingWindow(const std::function<void()>& work);

// Runs call on the thread that owns context and waits for it; directly when already there.
// Rethrows what call threw.
void onThreadOf(QObject* context, const std::function<void()>& call);

}  // namespace quorvel
