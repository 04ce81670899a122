// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <deque>
#include <optional>
#include <vector>

#include "error_box.h"
#include "file_chooser.h"

namespace quorvel::testing {

// Answers the file dialogs from a script: a path, or a null QString for Cancel. A dialog the
// script has no answer for is cancelled and counted in unexpected.
class ScriptedFileChooser : public FileChooser {
  public:
    std::optional<QString> choose(QWidget*, const FileDialog& dialog) override {
        shown.push_back(dialog.mode);
        if (answers.empty()) {
            ++unexpected;
            return std::nullopt;
        }
        const QString answer = answers.front();
        answers.pop_front();
        if (answer.isNull()) {
            return std::nullopt;
        }
        return answer;
    }

    std::deque<QString> answers;
    std::vector<FileDialog::Mode> shown;
    int unexpected = 0;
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

}  // namespace quorvel::testing
