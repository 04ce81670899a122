// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

class QWidget;

namespace quorvel {

// The box that shows a failed command's error: the critical icon and a single OK button.
// Tests read what it would have shown.
class ErrorBox {
  public:
    virtual ~ErrorBox() = default;
    virtual void show(QWidget* parent, const QString& caption, const QString& text) = 0;
};

class QtErrorBox : public ErrorBox {
  public:
    void show(QWidget* parent, const QString& caption, const QString& text) override;
};

// The error's message with a "." added when its last character comes after "." in code order.
QString errorBoxText(const QString& message);

// The application's title: the executable's file name without folder and extension, its first
// character kept and the rest in lower case ("HTML_Quorvel" gives "Html_quorvel").
QString applicationTitle(const QString& executablePath);

}  // namespace quorvel
