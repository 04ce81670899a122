// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <optional>
#include <string>

#include <Qsci/qsciscintilla.h>

#include "QuorvelUnit1.h"
#include "command_dispatcher.h"
#include "editions.h"
#include "error_box.h"
#include "file_chooser.h"
#include "file_name.h"
#include "help_window.h"
#include "scripted_seams.h"
#include "temp_dir.h"

namespace quorvel::testing {

// Types text into a widget as key presses carrying the characters, as an input method does for
// characters the keyboard has no key for.
inline void typeText(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

// A page of about 16 MB of anchors: its list is big enough for a command to show its progress and
// to have several stop points in every phase.
// With legacy, in windows-1251, its link texts Russian: a list shown decoded.
inline std::string bigPageHtml(bool legacy = false) {
    std::string html = legacy ? "<meta charset=\"windows-1251\">\n" : "";
    const char* text = legacy ? "\xD2\xE5\xEA\xF1\xF2 \xF1\xF1\xFB\xEB\xEA\xE8" : "a link's text";
    std::size_t n = 0;
    while (html.size() < 16'000'000) {
        // Not in order, so that the sort has work to do.
        html += "<p><a href=\"http://x.example/" + std::to_string((n++ * 7919) % 100'003) + "\">" +
                text + "</a></p>\n";
    }
    return html;
}

// A real main window of one edition, in a fresh current directory, with scripted dialogs.
class FormTest : public ::testing::Test {
  protected:
    explicit FormTest(const Edition& edition = kFullEdition,
                      const QString& executable = QStringLiteral("/usr/bin/HTML_Quorvel"),
                      const QString& helpBook = QStringLiteral(QUORVEL_HELP_BOOK))
        : help(helpBook),
          inFolder_(dir.path()),
          dispatcher_(applicationTitle(executable), errorBox),
          form(edition, dispatcher_, chooser, &help, memory) {
        errorBox.behind = [this](RecordingErrorBox::Shown& box) {
            box.viewBehind = form.Memo1->text();
            box.statusBehind = form.statusText();
        };
        form.show();
        QApplication::processEvents();  // the window takes its place and size once shown
    }
    void TearDown() override {
        EXPECT_EQ(chooser.unexpected, 0) << "a file dialog was shown that the test did not expect";
        EXPECT_TRUE(chooser.answers.empty()) << "a scripted dialog answer was not used";
    }

    // Chooses "Open HTML" and answers its dialog.
    void open(const std::optional<std::string>& path) {
        chooser.answers.push_back(path ? fileNameText(*path) : QString());
        form.OpenHTML1->trigger();
    }
    void saveAs(const std::optional<std::string>& path) {
        chooser.answers.push_back(path ? fileNameText(*path) : QString());
        form.SaveasCSV1->trigger();
    }
    std::string page(std::string_view html) const {
        const std::string path = dir.file("page.html");
        writeBytes(path, html);
        return path;
    }
    std::string viewBytes() const { return form.view().viewText(); }
    bool viewHasFocus() const { return form.focusWidget() == form.Memo1; }

    TempDir dir;
    ScriptedFileChooser chooser;
    RecordingErrorBox errorBox;
    HelpService help;
    ScriptedMemory memory;

  private:
    CurrentDirectory inFolder_;
    CommandDispatcher dispatcher_;

  protected:
    TForm1 form;
};

}  // namespace quorvel::testing
