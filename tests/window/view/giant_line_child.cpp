// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The window as the programs run it, with scripted dialogs, under a limit on its address space,
// for the giant line tests:
//   quorvel_giant_line_child PAGE GIANT_PAGE ROOM_MB
// Opens PAGE, then, with the address space limited to what the program has in use plus ROOM_MB,
// opens GIANT_PAGE and has the view paint what it shows. Each error box's text goes to the output
// as "box: TEXT", then "view: " and the start of the view's text, "view ends: " and its end, and
// whether it is "read-only" or "editable"; the program then closes.

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <fstream>
#include <string>

#include "QuorvelUnit1.h"
#include "command_dispatcher.h"
#include "editions.h"
#include "guarded_application.h"
#include "run_program.h"
#include "scripted_seams.h"

using namespace quorvel;

namespace {

std::size_t addressSpaceInUse() {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    statm >> pages;
    return pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

void say(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    // Each thread's own heap reserves address space by the tens of MB, as many as threads ran at
    // once: one heap keeps what the limit leaves the same from run to run.
    ::mallopt(M_ARENA_MAX, 1);
    GuardedApplication application(argc, argv);
    if (argc < 4) {
        std::fputs("usage: quorvel_giant_line_child PAGE GIANT_PAGE ROOM_MB\n", stderr);
        return 2;
    }
    const std::size_t room = std::stoul(argv[3]) << 20;
    testing::ScriptedFileChooser chooser;
    testing::RecordingErrorBox errorBox;
    errorBox.behind = [](testing::RecordingErrorBox::Shown& box) {
        say("box: " + box.text.toStdString());
    };
    CommandDispatcher dispatcher(QStringLiteral("HTML Quorvel"), errorBox);
    TForm1 form(kFullEdition, dispatcher, chooser);
    QTimer::singleShot(0, &form, [&] {
        chooser.answers.push_back(QString::fromLocal8Bit(argv[1]));
        form.OpenHTML1->trigger();
        form.Memo1->viewport()->repaint();
        const rlimit limit{addressSpaceInUse() + room, RLIM_INFINITY};
        ::setrlimit(RLIMIT_AS, &limit);
        chooser.answers.push_back(QString::fromLocal8Bit(argv[2]));
        form.OpenHTML1->trigger();
        // What a list just shown looks like is drawn at once, not when the window gets to it.
        form.Memo1->viewport()->repaint();
        // Once what the paint may have left to tell is told.
        QTimer::singleShot(0, &form, [&] {
            const QString text = form.Memo1->text();
            say("view: " + text.left(60).toStdString());
            say("view ends: " + text.right(8).toStdString());
            say(form.Memo1->isReadOnly() ? "read-only" : "editable");
            form.close();
        });
    });
    return runUntilClosed(form);
}
