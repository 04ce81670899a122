// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

namespace quorvel {

struct Edition;
class TForm1;

// Start-up, once the application exists: the main window of the edition, shown, and the event
// loop until it is closed. A page the program was started with is opened once the window shows;
// other arguments are named on the error output and left aside. argv as QApplication leaves it.
int runProgram(const Edition& edition, int argc, const char* const* argv);

// Shows the window and runs the event loop until it is closed. SIGTERM, SIGHUP and SIGINT cancel
// the running command and close it; the process then ends by the signal, its files in order.
int runUntilClosed(TForm1& form);

}  // namespace quorvel
