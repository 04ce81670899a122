// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The window on a real X server, for the real-input test:
//   quorvel_real_input_child SMALL_PAGE BIG_PAGE
// It opens SMALL_PAGE, then BIG_PAGE, holding that command at its first stop point in the
// reading. There it writes "R WINDOW X1 Y1 X2 Y2" to its output: its X window, and the points in
// it of the third character of the view's first line and of the "File" menu's title; the test then
// clicks, types and clicks there with real input, and writes a byte to the child's input. The child
// makes sure the X server's events are in, lets the command go on, and once the held input is
// replayed writes "PASS", or "FAIL" and what was wrong, and ends.

#include <unistd.h>

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <string>

#include <Qsci/qsciscintilla.h>

#include "QuorvelUnit1.h"
#include "command_dispatcher.h"
#include "editions.h"
#include "guarded_application.h"
#include "scripted_seams.h"
#include "temp_dir.h"
#include "wait_for.h"

using namespace quorvel;

namespace {

void say(const std::string& text) {
    [[maybe_unused]] const ssize_t written = ::write(STDOUT_FILENO, text.data(), text.size());
}

// In the window: the window manager may still move it on the screen.
QPoint windowPointOf(QsciScintilla& view, long position) {
    const auto x = view.SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, position);
    const auto y = view.SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, position);
    return view.viewport()->mapTo(view.window(), QPoint(int(x) + 1, int(y) + 2));
}

// Text for the one line of the report.
std::string oneLine(std::string text) {
    for (char& c : text) {
        if (c == '\n' || c == '\r') {
            c = '|';
        }
    }
    return text;
}

// What the replay left, against what the user did: "" when right.
std::string wrongAfterReplay(TForm1& form) {
    std::string wrong;
    if (!form.File1->isVisible()) {
        wrong += " the File menu is not open;";
    }
    form.File1->close();
    if (form.Memo1->hasSelectedText()) {
        wrong += " text is selected;";
    }
    std::string list = form.view().viewText();
    const std::size_t typed = list.find("Hi");
    if (typed != 3) {
        wrong += " the typed text is at " + std::to_string(typed) + ", not 3;";
    } else {
        list.erase(typed, 2);
        const std::string saved = testing::readBytes("urlsave.txt");
        if (list != saved) {
            std::size_t at = 0;
            while (at < list.size() && at < saved.size() && list[at] == saved[at]) {
                ++at;
            }
            wrong += " more of the list changed than was typed, from byte " + std::to_string(at) +
                     ": " + oneLine(list.substr(0, at + 20)) + " against " +
                     oneLine(saved.substr(0, at + 20)) + ";";
        }
    }
    return wrong;
}

}  // namespace

int main(int argc, char** argv) {
    quorvel::GuardedApplication application(argc, argv);
    if (argc < 3) {
        std::fputs("usage: quorvel_real_input_child SMALL_PAGE BIG_PAGE\n", stderr);
        return 2;
    }
    testing::ScriptedFileChooser chooser;
    testing::RecordingErrorBox errorBox;
    CommandDispatcher dispatcher(QStringLiteral("HTML Quorvel"), errorBox);
    TForm1 form(kFullEdition, dispatcher, chooser);
    form.show();
    std::atomic<bool> synced = false;
    std::atomic<bool> held = false;
    QTimer::singleShot(0, &form, [&] {
        chooser.answers.push_back(QString::fromLocal8Bit(argv[1]));
        form.OpenHTML1->trigger();
        const QPoint inView = windowPointOf(*form.Memo1, 3);
        const QRect title = form.menuBar()->actionGeometry(form.File1->menuAction());
        const QPoint onFile = form.menuBar()->mapTo(&form, title.center());
        const std::string window = std::to_string(form.winId());
        form.view().setStopPointSeen([&](FormExtractView::Phase seen) {
            if (seen != FormExtractView::Phase::Reading || held.exchange(true)) {
                return;
            }
            say("R " + window + " " + std::to_string(inView.x()) + " " +
                std::to_string(inView.y()) + " " + std::to_string(onFile.x()) + " " +
                std::to_string(onFile.y()) + "\n");
            char go = 0;
            [[maybe_unused]] const ssize_t got = ::read(STDIN_FILENO, &go, 1);
            // A round trip to the X server: everything the test's input made is in the
            // window's hands, held, before the command goes on.
            QMetaObject::invokeMethod(
                &form,
                [&] {
                    QGuiApplication::sync();
                    synced = true;
                },
                Qt::QueuedConnection);
            testing::waitFor([&] { return synced.load(); });
        });
        chooser.answers.push_back(QString::fromLocal8Bit(argv[2]));
        form.OpenHTML1->trigger();
        form.view().setStopPointSeen({});
        // The replay is posted: it runs at the next turn of the event loop.
        QTimer::singleShot(0, &form, [&] {
            std::string wrong = held ? wrongAfterReplay(form) : " the command was never held;";
            if (!errorBox.shown.empty()) {
                wrong += " an error box: " + errorBox.shown.front().text.toStdString() + ";";
            }
            say(wrong.empty() ? "PASS\n" : "FAIL" + wrong + "\n");
            QApplication::exit(0);
        });
    });
    return QApplication::exec();
}
