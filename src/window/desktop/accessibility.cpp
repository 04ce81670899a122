// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <algorithm>

namespace quorvel {
namespace {

constexpr const char* kStatusLineProperty = "quorvelStatusLine";

QMenu* menuOf(const QAction& action) {
    for (QObject* object : action.associatedObjects()) {
        if (auto* menu = qobject_cast<QMenu*>(object)) {
            return menu;
        }
    }
    return nullptr;
}

bool onlyCheckableItems(const QMenu& menu) {
    const QList<QAction*> actions = menu.actions();
    return !actions.isEmpty() && std::all_of(actions.begin(), actions.end(), [](QAction* action) {
        return action->isCheckable() && action->menu() == nullptr;
    });
}

// A checkable item of such a menu, as a check box: what the item would be, with the role that
// carries its state.
class CheckItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
  public:
    CheckItemAccessible(QMenu* menu, QAction* action) : menu_(menu), action_(action) {}

    bool isValid() const override { return !menu_.isNull() && !action_.isNull(); }
    QObject* object() const override { return action_; }
    QWindow* window() const override { return menu_ ? menu_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(menu_.data());
    }
    QAccessibleInterface* child(int /*index*/) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface* /*child*/) const override { return -1; }
    QAccessibleInterface* childAt(int /*x*/, int /*y*/) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::CheckBox; }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.invisible = !menu_->isVisible() || !action_->isVisible();
        state.disabled = !action_->isEnabled();
        state.focused = menu_->activeAction() == action_;
        state.checkable = true;
        state.checked = action_->isChecked();
        return state;
    }
    QString text(QAccessible::Text which) const override {
        if (which == QAccessible::Name) {
            QString name = action_->text();
            return name.remove(QLatin1Char('&'));
        }
        if (which == QAccessible::Accelerator) {
            return QKeySequence::mnemonic(action_->text()).toString(QKeySequence::NativeText);
        }
        return {};
    }
    void setText(QAccessible::Text /*which*/, const QString& /*text*/) override {}
    QRect rect() const override {
        return menu_->actionGeometry(action_).translated(menu_->mapToGlobal(QPoint(0, 0)));
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }
    QStringList actionNames() const override { return {toggleAction()}; }
    void doAction(const QString& name) override {
        if (name == toggleAction() && action_->isEnabled()) {
            action_->trigger();
        }
    }
    QStringList keyBindingsForAction(const QString& /*name*/) const override { return {}; }

  private:
    QPointer<QMenu> menu_;
    QPointer<QAction> action_;
};

// The menu of such items. Qt's own menu counts only menu items and separators as its children, so
// it would place a check box nowhere; this one is Qt's menu otherwise.
class CheckMenuAccessible : public QAccessibleWidget {
  public:
    explicit CheckMenuAccessible(QMenu* menu) : QAccessibleWidget(menu, QAccessible::PopupMenu) {}

    int childCount() const override { return int(menu()->actions().size()); }
    QAccessibleInterface* child(int index) const override {
        const QList<QAction*> actions = menu()->actions();
        return index >= 0 && index < actions.size()
                   ? QAccessible::queryAccessibleInterface(actions.at(index))
                   : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return int(menu()->actions().indexOf(qobject_cast<QAction*>(child->object())));
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        QAction* action = menu()->actionAt(menu()->mapFromGlobal(QPoint(x, y)));
        return action != nullptr ? QAccessible::queryAccessibleInterface(action) : nullptr;
    }
    QString text(QAccessible::Text which) const override {
        const QString text = QAccessibleWidget::text(which);
        return text.isEmpty() && which == QAccessible::Name ? menu()->windowTitle() : text;
    }
    // The menu bar's item that opens the menu.
    QAccessibleInterface* parent() const override {
        QAction* opener = menu()->menuAction();
        for (QObject* object : opener->associatedObjects()) {
            auto* bar = qobject_cast<QMenuBar*>(object);
            const qsizetype index = bar != nullptr ? bar->actions().indexOf(opener) : -1;
            if (index >= 0) {
                return QAccessible::queryAccessibleInterface(bar)->child(int(index));
            }
        }
        return QAccessibleWidget::parent();
    }

  private:
    QMenu* menu() const { return static_cast<QMenu*>(widget()); }
};

// The status line's text, read out by screen readers as a notification each time it is shown.
class StatusLineAccessible : public QAccessibleWidget {
  public:
    explicit StatusLineAccessible(QLabel* label)
        : QAccessibleWidget(label, QAccessible::Notification) {}
    QString text(QAccessible::Text which) const override {
        return which == QAccessible::Name ? static_cast<QLabel*>(widget())->text()
                                          : QAccessibleWidget::text(which);
    }
};

QAccessibleInterface* interfaceFor(const QString& className, QObject* object) {
    if (className == QLatin1String("QAction")) {
        auto* action = static_cast<QAction*>(object);
        QMenu* menu = menuOf(*action);
        if (menu != nullptr && onlyCheckableItems(*menu)) {
            return new CheckItemAccessible(menu, action);
        }
    } else if (className == QLatin1String("QMenu")) {
        auto* menu = static_cast<QMenu*>(object);
        if (onlyCheckableItems(*menu)) {
            return new CheckMenuAccessible(menu);
        }
    } else if (className == QLatin1String("QLabel") &&
               object->property(kStatusLineProperty).toBool()) {
        return new StatusLineAccessible(static_cast<QLabel*>(object));
    }
    return nullptr;
}

}  // namespace

void installAccessibleInterfaces() {
    static const bool installed = [] {
        QAccessible::installFactory(interfaceFor);
        return true;
    }();
    (void)installed;
}

void markAsStatusLine(QLabel& label) {
    label.setProperty(kStatusLineProperty, true);
}

void announceStatus(QLabel& label) {
    if (!QAccessible::isActive() || !label.isVisible()) {
        return;
    }
    QAccessibleEvent shown(&label, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}

void announceChecked(QAction& action) {
    QMenu* menu = menuOf(action);
    if (!QAccessible::isActive() || menu == nullptr) {
        return;
    }
    QAccessible::State changed;
    changed.checked = true;
    // Through the menu, which makes the item's interface if nothing has asked for it yet.
    QAccessibleStateChangeEvent event(menu, changed);
    event.setChild(int(menu->actions().indexOf(&action)));
    QAccessible::updateAccessibility(&event);
}

}  // namespace quorvel
