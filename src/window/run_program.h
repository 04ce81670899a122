// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class QApplication;

namespace quorvel {

struct Edition;

// Start-up: the main window of the edition, shown, and the event loop until it is closed.
int runProgram(QApplication& application, const Edition& edition);

}  // namespace quorvel
