// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <functional>

#include "held_input.h"

class QObject;

namespace quorvel {

// Runs work on a thread of its own while the calling (window) thread goes on servicing the
// window: it repaints and answers the window manager, but keys and clicks wait until the work is
// over, except what allowed lets through. Returns when the work has ended, rethrowing what it
// threw.
void runServicingWindow(const std::function<void()>& work, const InputDuringWork& allowed = {});

// Runs call on the thread that owns context and waits for it; directly when already there.
// Rethrows what call threw.
void onThreadOf(QObject* context, const std::function<void()>& call);

}  // namespace quorvel
