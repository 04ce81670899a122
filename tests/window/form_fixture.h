#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "QuorvelUnit1.h"
#include "command_dispatcher.h"
#include "editions.h"
#include "error_box.h"
#include "file_chooser.h"
#include "temp_dir.h"

namespace quorvel::testing {

// Answers the file dialogs from a script: a path, or nothing for Cancel.
class ScriptedFileChooser : public FileChooser {
  public:
    std::optional<QString> choose(QWidget*, const FileDialog& dialog) override {
        shown.push_back(dialog.mode);
        if (answers.empty()) {
            ADD_FAILURE() << "a file dialog was shown that the test did not expect";
            return std::nullopt;
        }
        std::optional<QString> answer = answers.front();
        answers.pop_front();
        return answer;
    }

    std::deque<std::optional<QString>> answers;
    std::vector<FileDialog::Mode> shown;
};

// Keeps what the error box would have shown.
class RecordingErrorBox : public ErrorBox {
  public:
    struct Shown {
        QString caption, text;
    };
    void show(QWidget*, const QString& caption, const QString& text) override {
        shown.push_back({caption, text});
    }
    std::vector<Shown> shown;
};

// A real main window of one edition, in a fresh current directory, with scripted dialogs.
class FormTest : public ::testing::Test {
  protected:
    explicit FormTest(const Edition& edition = kFullEdition,
                      const QString& executable = QStringLiteral("/usr/bin/HTML_Quorvel"))
        : inFolder_(dir.path()),
          dispatcher_(applicationTitle(executable), errorBox),
          form(edition, dispatcher_, chooser) {
        form.show();
    }

    // Chooses "Open HTML" and answers its dialog.
    void open(const std::optional<std::string>& path) {
        chooser.answers.push_back(path ? std::optional<QString>(QString::fromStdString(*path))
                                       : std::nullopt);
        form.OpenHTML1->trigger();
    }
    void saveAs(const std::optional<std::string>& path) {
        chooser.answers.push_back(path ? std::optional<QString>(QString::fromStdString(*path))
                                       : std::nullopt);
        form.SaveasCSV1->trigger();
    }
    std::string page(std::string_view html) const {
        const std::string path = dir.file("page.html");
        writeBytes(path, html);
        return path;
    }
    std::string viewBytes() const { return form.viewText(); }
    bool viewHasFocus() const { return form.focusWidget() == form.Memo1; }

    TempDir dir;
    ScriptedFileChooser chooser;
    RecordingErrorBox errorBox;

  private:
    CurrentDirectory inFolder_;
    CommandDispatcher dispatcher_;

  protected:
    TForm1 form;
};

}  // namespace quorvel::testing
