// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "run_program.h"

#include <QApplication>

#include "QuorvelUnit1.h"
#include "command_dispatcher.h"
#include "error_box.h"
#include "help_window.h"
#include "program_icon.h"

namespace quorvel {

int runProgram(const Edition& edition) {
    applyProgramIdentity(QApplication::applicationName());
    QtErrorBox errorBox;
    QtFileChooser fileChooser;
    CommandDispatcher dispatcher(applicationTitle(QApplication::applicationFilePath()), errorBox);
    std::unique_ptr<HelpService> help;
    if (edition.hasHelp) {
        help = std::make_unique<HelpService>(helpBookFolder(QApplication::applicationDirPath()));
    }
    TForm1 Form1(edition, dispatcher, fileChooser, help.get());
    Form1.show();
    return QApplication::exec();
}

}  // namespace quorvel
