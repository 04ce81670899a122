// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "page_drop.h"

#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include "file_name.h"

namespace quorvel {

// Turns the drag of one local page into a call of open_. PageDrop filters the events of its target
// widgets and puts drag enter, move and drop to the same test, droppedPage, so the cursor shown on
// the way agrees with the answer to the drop. The drop alone queues the call, with its own copy of
// the path.
std::optional<QString> droppedPage(const QMimeData& data) {
    if (!data.hasUrls()) {
        return std::nullopt;
    }
    const QList<QUrl> urls = data.urls();
    if (urls.size() != 1 || !urls.front().isLocalFile()) {
        return std::nullopt;
    }
    // This also refuses a file: URL that names another host, which isLocalFile lets through.
    const std::optional<std::string> bytes = localFileBytes(urls.front());
    if (!bytes) {
        return std::nullopt;
    }
    const QString path = fileNameText(*bytes);
    const QString suffix = QFileInfo(path).suffix();
    const bool page = suffix.compare(QLatin1String("html"), Qt::CaseInsensitive) == 0 ||
                      suffix.compare(QLatin1String("htm"), Qt::CaseInsensitive) == 0;
    if (!page || isFolder(*bytes)) {
        return std::nullopt;
    }
    return path;
}

PageDrop::PageDrop(std::initializer_list<QWidget*> targets,
                   std::function<void(const QString&)> open, QObject* parent)
    : QObject(parent), open_(std::move(open)) {
    for (QWidget* target : targets) {
        target->setAcceptDrops(true);
        target->installEventFilter(this);
    }
}

bool PageDrop::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) {
        return QObject::eventFilter(watched, event);
    }
    // Qt's drag enter and move events derive from QDropEvent, so the cast holds for the three
    // types.
    auto* drop = static_cast<QDropEvent*>(event);
    const QMimeData* data = drop->mimeData();
    if (data == nullptr || !data->hasUrls()) {
        return false;  // text: the widget's own business
    }
    const std::optional<QString> page = droppedPage(*data);
    // Returning true after ignore keeps the widget from taking the links itself.
    if (!page || !(drop->possibleActions() & Qt::CopyAction)) {
        drop->ignore();
        return true;
    }
    // Set before accept, which would otherwise confirm the proposed action, and that may be a
    // move.
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    if (type == QEvent::Drop) {
        // Once the drop has returned, so that the file manager is not kept waiting for the
        // command to end.
        QMetaObject::invokeMethod(
            this, [this, path = *page] { open_(path); }, Qt::QueuedConnection);
    }
    return true;
}

}  // namespace quorvel
