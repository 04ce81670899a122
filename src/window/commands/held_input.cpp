// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "held_input.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace quorvel {
namespace {

bool isEscape(const QEvent* event) {
    return (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease ||
            event->type() == QEvent::ShortcutOverride) &&
           static_cast<const QKeyEvent*>(event)->key() == Qt::Key_Escape;
}

// The pointer only passing over: nothing to do once the command has ended.
bool isPassingPointer(const QEvent* event) {
    switch (event->type()) {
        case QEvent::HoverMove:
            return true;
        case QEvent::MouseMove:
            return static_cast<const QMouseEvent*>(event)->buttons() == Qt::NoButton;
        default:
            return false;
    }
}

}  // namespace

HeldInput::HeldInput(InputDuringWork allowed) : allowed_(std::move(allowed)) {
    QCoreApplication::instance()->installEventFilter(this);
}

HeldInput::~HeldInput() {
    QCoreApplication::instance()->removeEventFilter(this);
    // Posted events are delivered in the order they were posted, before input that comes later.
    for (Held& held : held_) {
        if (held.receiver) {
            QCoreApplication::postEvent(held.receiver, held.event.release());
        }
    }
}

bool HeldInput::eventFilter(QObject* receiver, QEvent* event) {
    // A shortcut is decided when its key comes (the focused widget may claim the key first, by
    // accepting the override); the shortcut's own event is what waits. Text from an input method
    // waits as keys do.
    const bool input = event->isInputEvent() || event->type() == QEvent::Shortcut ||
                       event->type() == QEvent::InputMethod;
    if (!input) {
        return false;
    }
    if (allowed_.onEscape && isEscape(event)) {
        // Claimed from any shortcut, and acted on once.
        event->accept();
        if (event->type() == QEvent::KeyPress) {
            allowed_.onEscape();
        }
        return true;
    }
    if (event->type() == QEvent::ShortcutOverride || goesToStopButton(receiver, event)) {
        return false;
    }
    if (!isPassingPointer(event)) {
        held_.push_back({receiver, std::unique_ptr<QEvent>(event->clone())});
    }
    return true;
}

bool HeldInput::goesToStopButton(QObject* receiver, QEvent* event) {
    QWidget* button = allowed_.stopButton;
    if (button == nullptr || !button->isVisible() || !event->isSinglePointEvent()) {
        return false;
    }
    // A press on the button has the pointer until its release, wherever that is.
    bool onButton = buttonPressed_;
    if (!onButton) {
        if (auto* widget = qobject_cast<QWidget*>(receiver)) {
            onButton = widget == button || button->isAncestorOf(widget);
        } else if (auto* window = qobject_cast<QWindow*>(receiver);
                   window != nullptr && window == button->window()->windowHandle()) {
            // The window's own events come first, and find their widget by the pointer.
            const QPoint at = static_cast<QSinglePointEvent*>(event)->position().toPoint();
            QWidget* under = button->window()->childAt(at);
            onButton = under == button || (under != nullptr && button->isAncestorOf(under));
        }
    }
    if (onButton && event->type() == QEvent::MouseButtonPress) {
        buttonPressed_ = true;
    } else if (event->type() == QEvent::MouseButtonRelease &&
               static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton) {
        buttonPressed_ = false;
    }
    return onButton;
}

}  // namespace quorvel
