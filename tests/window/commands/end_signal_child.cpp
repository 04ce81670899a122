// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The window as the programs run it, with scripted dialogs, for the signal tests:
//   quorvel_end_signal_child open|save PAGE [TARGET]
// "open" opens PAGE; "save" opens it, then saves the list as TARGET. Once the command that is
// watched (the open, or the save) is reading or writing, the child writes "R" to its output and
// holds that command at its stop point until it is asked to stop, so that a signal sent on "R"
// comes in the middle of it; it writes "S" once the command is asked to stop. An error box's text
// goes to the error output.

#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <string>

#include "QuorvelUnit1.h"
#include "command_dispatcher.h"
#include "editions.h"
#include "guarded_application.h"
#include "run_program.h"
#include "scripted_seams.h"
#include "wait_for.h"

using namespace quorvel;

int main(int argc, char** argv) {
    quorvel::GuardedApplication application(argc, argv);
    if (argc < 3) {
        std::fputs("usage: quorvel_end_signal_child open|save PAGE [TARGET]\n", stderr);
        return 2;
    }
    const std::string mode = argv[1];
    testing::ScriptedFileChooser chooser;
    testing::RecordingErrorBox errorBox;
    errorBox.behind = [](testing::RecordingErrorBox::Shown& box) {
        std::fputs((box.text.toStdString() + "\n").c_str(), stderr);
    };
    CommandDispatcher dispatcher(QStringLiteral("HTML Quorvel"), errorBox);
    TForm1 form(kFullEdition, dispatcher, chooser);
    std::atomic<bool> told = false;
    const auto watch = [&](FormExtractView::Phase phase) {
        form.view().setStopPointSeen([&, phase](FormExtractView::Phase seen) {
            if (seen != phase || told.exchange(true)) {
                return;
            }
            [[maybe_unused]] const ssize_t written = ::write(STDOUT_FILENO, "R", 1);
            testing::waitFor([&] { return form.view().stopRequested(); });
            if (form.view().stopRequested()) {
                [[maybe_unused]] const ssize_t stopped = ::write(STDOUT_FILENO, "S", 1);
            }
        });
    };
    QTimer::singleShot(0, &form, [&] {
        chooser.answers.push_back(QString::fromLocal8Bit(argv[2]));
        if (mode == "save" && argc > 3) {
            form.OpenHTML1->trigger();
            watch(FormExtractView::Phase::Writing);
            chooser.answers.push_back(QString::fromLocal8Bit(argv[3]));
            form.SaveasCSV1->trigger();
        } else {
            watch(FormExtractView::Phase::Reading);
            form.OpenHTML1->trigger();
        }
    });
    return runUntilClosed(form);
}
