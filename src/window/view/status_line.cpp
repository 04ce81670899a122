// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "status_line.h"

#include <QLabel>
#include <QMetaObject>
#include <QThread>
#include <algorithm>
#include <utility>

#include "accessibility.h"

namespace quorvel {

// Keeps a label in step with a stream of texts without repainting for each one. set() stores the
// text under mutex_, then shows it, queues showLatest() to the label's thread, or, when the last
// update is too recent, leaves it to the timer started by catchUpAfter(). show() writes the label
// and needs mutex_ held by its caller; showLatest() takes the mutex itself and skips a text
// already shown.
void StatusLine::set(std::string_view text) {
    std::unique_lock lock(mutex_);
    latest_.assign(text);
    shown_ = false;
    setSinceFinish_ = true;
    if (sinceRepaint_.isValid() && sinceRepaint_.elapsed() < repaintEveryMs_) {
        // One catch-up is queued at a time, since it shows whatever latest_ holds when the timer
        // fires. With an interval of 100 ms and 30 ms gone, it waits 70.
        if (!std::exchange(catchUpDue_, true)) {
            const int wait = repaintEveryMs_ - static_cast<int>(sinceRepaint_.elapsed());
            QMetaObject::invokeMethod(
                &label_, [this, wait] { catchUpAfter(wait); }, Qt::QueuedConnection);
        }
        return;
    }
    sinceRepaint_.restart();
    if (QThread::currentThread() == label_.thread()) {
        show();
        // The mutex is released before the synchronous repaint, so another thread's set() need not
        // wait for the painting.
        lock.unlock();
        label_.repaint();
    } else {
        // The window's thread services the window meanwhile and paints it in its turn.
        QMetaObject::invokeMethod(
            &label_, [this] { showLatest(); }, Qt::QueuedConnection);
    }
}

void StatusLine::catchUpAfter(int ms) {
    if (!catchUp_) {
        catchUp_ = std::make_unique<QTimer>();
        catchUp_->setSingleShot(true);
        QObject::connect(catchUp_.get(), &QTimer::timeout, [this] {
            {
                std::lock_guard lock(mutex_);
                catchUpDue_ = false;
                sinceRepaint_.restart();
            }
            showLatest();
        });
    }
    catchUp_->start(std::max(0, ms));
}

void StatusLine::finish() {
    showLatest();
    bool set = false;
    {
        std::lock_guard lock(mutex_);
        set = std::exchange(setSinceFinish_, false);
    }
    // Announced outside the lock, and not at all when no text came since the last finish().
    if (set) {
        announceStatus(label_);
    }
}

void StatusLine::showLatest() {
    std::lock_guard lock(mutex_);
    if (!shown_) {
        show();
    }
}

QString StatusLine::text() const {
    return label_.text();
}

std::string StatusLine::latest() const {
    std::lock_guard lock(mutex_);
    return latest_;
}

void StatusLine::show() {
    const QString text =
        QString::fromLocal8Bit(latest_.data(), static_cast<qsizetype>(latest_.size()));
    label_.setText(text);
    // A long line (a path in a message) is cut at the window's edge; the pointer reads it whole.
    label_.setToolTip(text);
    shown_ = true;
}

}  // namespace quorvel
