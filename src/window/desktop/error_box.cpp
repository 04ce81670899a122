// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "error_box.h"

#include <QFileInfo>
#include <QMessageBox>

namespace quorvel {

// Shows an error in a message box that blocks until it is closed, and shapes a message's ending
// and a program's title.
void QtErrorBox::show(QWidget* parent, const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok, parent);
    box.exec();
}

QString errorBoxText(const QString& message) {
    // Letters come after "." and "!" before it: "Not found" gains a dot, "Stop!" does not.
    if (!message.isEmpty() && message.back() > u'.') {
        return message + u'.';
    }
    return message;
}

QString applicationTitle(const QString& executablePath) {
    QString name = QFileInfo(executablePath).completeBaseName();
    if (name.isEmpty()) {
        return name;
    }
    return name.left(1) + name.mid(1).toLower();
}

}  // namespace quorvel
