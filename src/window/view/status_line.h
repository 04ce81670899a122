// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

class QLabel;

namespace quorvel {

// The status line's one text, set from the window's thread or from a command's. The label is
// brought up to date at most every 100 ms (on the window's thread, repainted on the spot, since
// it may be busy); a text set sooner is shown once the interval is over, so that the line keeps
// pace with the command even when it sets no more (the last lines counted, before a long sort).
// finish() shows the last text once the command is over, and tells screen readers of it when the
// command set one.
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
    // On the window's thread: shows the text held back, once its interval is over.
    void catchUpAfter(int ms);

    QLabel& label_;
    int repaintEveryMs_;
    mutable std::mutex mutex_;  // latest_, shown_ and sinceRepaint_ are set from either thread
    std::string latest_;
    bool shown_ = true;
    bool setSinceFinish_ = false;  // a text was set since the last finish
    bool catchUpDue_ = false;      // a text held back is to be shown when its interval is over
    QElapsedTimer sinceRepaint_;
    std::unique_ptr<QTimer> catchUp_;  // the window's thread's; made there on first use
};

}  // namespace quorvel
