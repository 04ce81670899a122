// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

class QAction;
class QLabel;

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

// A command's result is in the status line.
void announceStatus(QLabel& label);
// A checkable menu item was checked or unchecked.
void announceChecked(QAction& action);

}  // namespace quorvel
