// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QElapsedTimer>
#include <string>
#include <string_view>

class QLabel;

namespace quorvel {

// The status line's one text. A long command runs without servicing the window, so while it
// runs the label is repainted on the spot, but at most every 100 ms; finish() shows the last
// text once the command is over.
class StatusLine {
  public:
    explicit StatusLine(QLabel& label, int repaintEveryMs = 100)
        : label_(label), repaintEveryMs_(repaintEveryMs) {}

    void set(std::string_view text);
    void finish();
    QString text() const;

  private:
    void show();

    QLabel& label_;
    int repaintEveryMs_;
    std::string latest_;
    bool shown_ = true;
    QElapsedTimer sinceRepaint_;
};

}  // namespace quorvel
