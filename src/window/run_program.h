// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

namespace quorvel {

struct Edition;

// Start-up, once the application exists: the main window of the edition, shown, and the event
// loop until it is closed.
int runProgram(const Edition& edition);

}  // namespace quorvel
