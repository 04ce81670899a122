// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "status_line.h"

#include <QLabel>

namespace quorvel {

void StatusLine::set(std::string_view text) {
    latest_.assign(text);
    shown_ = false;
    if (!sinceRepaint_.isValid() || sinceRepaint_.elapsed() >= repaintEveryMs_) {
        show();
        label_.repaint();
        sinceRepaint_.restart();
    }
}

void StatusLine::finish() {
    if (!shown_) {
        show();
    }
}

QString StatusLine::text() const {
    return label_.text();
}

void StatusLine::show() {
    label_.setText(QString::fromLocal8Bit(latest_.data(), static_cast<qsizetype>(latest_.size())));
    shown_ = true;
}

}  // namespace quorvel
