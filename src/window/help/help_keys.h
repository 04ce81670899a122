// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>
#include <functional>
#include <vector>

class QAction;
class QMainWindow;
class QMenu;
class QWidget;

namespace quorvel {

class HelpService;

// The help topic of a menu item (its "HelpContext" property), 0 when it has none.
int helpContextOf(const QAction* action);

// F1 in the edition that has help. On a highlighted menu item it shows the item's topic, or that
// of the nearest menu above it that has one, and on a highlighted menu title that menu's; every
// other key press goes to the form's key handler, once, on its way to the focused control.
class HelpKeys : public QObject {
    Q_OBJECT

  public:
    using KeyHandler = std::function<void(int key, Qt::KeyboardModifiers modifiers)>;

    // The form sees key presses before its controls when keyPreview is set; menus may be null.
    HelpKeys(QMainWindow& form, const std::vector<QWidget*>& controls,
             const std::vector<QMenu*>& menus, HelpService& help, bool keyPreview,
             KeyHandler formKeyDown);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void showMenuHelp(const QMenu* menu, const QAction* highlighted);

    QMainWindow& form_;
    HelpService& help_;
    KeyHandler formKeyDown_;
};

}  // namespace quorvel
