// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The full edition: sort option and help.
#include "guarded_application.h"

#include "editions.h"
#include "run_program.h"

int main(int argc, char** argv) {
    quorvel::GuardedApplication application(argc, argv);
    // Past the options QApplication has taken out of argv.
    return quorvel::runProgram(quorvel::kFullEdition, argc, argv);
}
