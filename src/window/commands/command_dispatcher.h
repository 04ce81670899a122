// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace quorvel {

class ErrorBox;

// The one place where a command's failure is caught: every menu command runs through run(),
// and an error it raises is shown in the error box, captioned with the application's title,
// after which the program goes on. Qt lets no exception cross its event loop.
class CommandDispatcher {
  public:
    CommandDispatcher(QString title, ErrorBox& errorBox)
        : title_(std::move(title)), errorBox_(errorBox) {}

    void run(QWidget* owner, const std::function<void()>& command);

    const QString& title() const { return title_; }

  private:
    QString title_;
    ErrorBox& errorBox_;
};

}  // namespace quorvel
