// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QElapsedTimer>
#include <mutex>
#include <string>
#include <string_view>

class QLabel;

namespace quorvel {

// The status line's one text, set from the window's thread or from a command's. The label is
// brought up to date at most every 100 ms (on the window's thread, repainted on the spot, since
// it may be busy); finish() shows the last text once the command is over, and tells screen
// readers of it when the command set one.
class StatusLine {
  public:
    explicit StatusLine(QLabel& label, int repaintEveryMs = 100)
        : label_(label), repaintEveryMs_(repaintEveryMs) {}

    void set(std::string_view text);
    void finish();
    // What the label shows.
    QString text() const;
    // The last text set, shown or not yet.
    std::string latest() const;

  private:
    void show();
    void showLatest();

    QLabel& label_;
    int repaintEveryMs_;
    mutable std::mutex mutex_;  // latest_, shown_ and sinceRepaint_ are set from either thread
    std::string latest_;
    bool shown_ = true;
    bool setSinceFinish_ = false;  // a text was set since the last finish
    QElapsedTimer sinceRepaint_;
};

}  // namespace quorvel
