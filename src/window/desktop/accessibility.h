// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

class QAction;
class QLabel;
class QsciScintilla;

namespace quorvel {

// What a screen reader is told of the window beyond what Qt's widgets tell it.
//
// Qt 6.4's AT-SPI bridge maps no role to a check menu item and drops the "checkable" state, so a
// checkable menu item would be read as a plain one, silent when unchecked: a menu made only of
// checkable items is exposed with those items as check boxes, with their state. A label marked
// with markAsStatusLine is exposed as a notification carrying its text, which screen readers read
// out when it is shown again (announceStatus).
void installAccessibleInterfaces();
void markAsStatusLine(QLabel& label);

// The start of the view's text, as far as an event should carry it: a list can be gigabytes.
QString accessibleTextHead(QsciScintilla& view);
// The view's whole text was replaced (it took a new document): tells screen readers that the
// text starting with oldHead gave way to the view's, as a text change at its start.
void announceTextReplaced(QsciScintilla& view, const QString& oldHead);
// A command's result is in the status line.
void announceStatus(QLabel& label);
// A checkable menu item was checked or unchecked.
void announceChecked(QAction& action);

}  // namespace quorvel
