// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "run_program.h"

#include <QApplication>
#include <QTimer>
#include <csignal>
#include <cstdio>

#include "QuorvelUnit1.h"
#include "command_dispatcher.h"
#include "end_signals.h"
#include "error_box.h"
#include "file_name.h"
#include "help_window.h"
#include "program_icon.h"
#include "start_arguments.h"

namespace quorvel {

int runProgram(const Edition& edition, int argc, const char* const* argv) {
    applyProgramIdentity(QApplication::applicationName());
    QtErrorBox errorBox;
    QtFileChooser fileChooser;
    CommandDispatcher dispatcher(applicationTitle(QApplication::applicationFilePath()), errorBox);
    std::unique_ptr<HelpService> help;
    if (edition.hasHelp) {
        help = std::make_unique<HelpService>(helpBookFolder(QApplication::applicationDirPath()));
    }
    TForm1 Form1(edition, dispatcher, fileChooser, help.get());
    const StartArguments arguments = readStartArguments(argumentsAsGiven(argc, argv));
    const QByteArray program = QApplication::applicationName().toLocal8Bit();
    for (const QString& line : arguments.leftAside) {
        // A name in the line is written as the bytes it was given as.
        std::fprintf(stderr, "%s: %s\n", program.constData(), fileNameBytes(line).c_str());
    }
    if (arguments.page) {
        // Once the window is shown and the event loop runs, as a page dropped on it.
        QTimer::singleShot(0, &Form1,
                           [&Form1, page = *arguments.page] { Form1.OpenGivenPage(page); });
    }
    return runUntilClosed(Form1);
}

int runUntilClosed(TForm1& form) {
    int endedBy = 0;
    int status = 0;
    {
        const EndSignals endSignals([&form](int) { form.cancelAndClose(); });
        form.show();
        status = QApplication::exec();
        endedBy = endSignals.received();
    }
    if (endedBy != 0) {
        // Ended by a signal once its work was put back in order, the program says so as the
        // signal would have: whoever sent it sees the process killed by it.
        std::signal(endedBy, SIG_DFL);
        std::raise(endedBy);
    }
    return status;
}

}  // namespace quorvel
