// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <deque>
#include <exception>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "error_box.h"
#include "file_chooser.h"
#include "memory_gauge.h"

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

// Keeps what the error box would have shown, and what the window showed behind it.
class RecordingErrorBox : public ErrorBox {
  public:
    struct Shown {
        QString caption, text;
        QString viewBehind, statusBehind;
    };
    void show(QWidget*, const QString& caption, const QString& text) override {
        Shown box{caption, text, {}, {}};
        if (behind) {
            behind(box);
        }
        shown.push_back(box);
    }
    std::vector<Shown> shown;
    // When set, fills in what the window showed as the box came up.
    std::function<void(Shown&)> behind;
};

// As much memory as the test says there is, or the failure it says asking for it runs into.
class ScriptedMemory : public MemoryGauge {
  public:
    std::size_t availableBytes() const override {
        ++asked;
        if (onAsk) {
            onAsk(asked);
        }
        if (failure) {
            std::rethrow_exception(failure);
        }
        return available;
    }
    std::size_t available = std::numeric_limits<std::size_t>::max();
    std::exception_ptr failure;
    mutable int asked = 0;
    // Called with the count of questions so far, on the thread that asks, before answering.
    std::function<void(int)> onAsk;
};

}  // namespace quorvel::testing
