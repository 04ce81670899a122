// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QMimeData;
class QWidget;

namespace quorvel {

// The page a drag carries, when it carries exactly one local file whose extension the open
// dialog lists (.html or .htm, in any letter case) and which is not a folder; otherwise nothing.
std::optional<QString> droppedPage(const QMimeData& data);

// Lets a page be dropped on the widgets it watches: a drag that carries one page shows the copy
// cursor and its drop calls open, from the event loop once the drop has been answered; a drag that
// carries any other file or link, or several, shows the refusing cursor. A drag of plain text is
// left to the widget (the view takes it as typed text). The file is only read: the drop asks the
// file manager for a copy, never a move.
class PageDrop : public QObject {
    Q_OBJECT

  public:
    PageDrop(std::initializer_list<QWidget*> targets, std::function<void(const QString&)> open,
             QObject* parent);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::function<void(const QString&)> open_;
};

}  // namespace quorvel
