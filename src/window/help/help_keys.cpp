// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "help_keys.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include "help_window.h"

namespace quorvel {

int helpContextOf(const QAction* action) {
    return action == nullptr ? 0 : action->property("HelpContext").toInt();
}

HelpKeys::HelpKeys(QMainWindow& form, const std::vector<QWidget*>& controls,
                   const std::vector<QMenu*>& menus, HelpService& help, bool keyPreview,
                   KeyHandler formKeyDown)
    : QObject(&form), form_(form), help_(help), formKeyDown_(std::move(formKeyDown)) {
    for (QMenu* menu : menus) {
        if (menu != nullptr) {
            menu->installEventFilter(this);
        }
    }
    form_.menuBar()->installEventFilter(this);
    if (keyPreview) {
        form_.installEventFilter(this);
        for (QWidget* control : controls) {
            control->installEventFilter(this);
        }
    }
}

void HelpKeys::showMenuHelp(const QMenu* menu, const QAction* highlighted) {
    int context = helpContextOf(highlighted);
    for (const QWidget* above = menu; context == 0 && above != nullptr;
         above = above->parentWidget()) {
        if (const auto* aboveMenu = qobject_cast<const QMenu*>(above)) {
            context = helpContextOf(aboveMenu->menuAction());
        }
    }
    // The menu closes, as after a choice, so that the help window can be used.
    while (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
    }
    if (context != 0) {
        help_.showTopic(context);
    }
}

bool HelpKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) {
        return QObject::eventFilter(watched, event);
    }
    const auto* key = static_cast<const QKeyEvent*>(event);
    if (key->key() == Qt::Key_F1) {
        if (const auto* menu = qobject_cast<const QMenu*>(watched)) {
            showMenuHelp(menu, menu->activeAction());
            return true;
        }
        if (watched == form_.menuBar()) {
            const QAction* highlighted = form_.menuBar()->activeAction();
            showMenuHelp(highlighted != nullptr ? highlighted->menu() : nullptr, highlighted);
            return true;
        }
    }
    // A key press reaches the focused control first, and its parents after it when the control
    // lets it pass; the form looks at it once, on its way in.
    QWidget* focus = QApplication::focusWidget();
    if (watched == (focus != nullptr ? static_cast<QObject*>(focus) : &form_)) {
        formKeyDown_(key->key(), key->modifiers());
    }
    return false;
}

}  // namespace quorvel
