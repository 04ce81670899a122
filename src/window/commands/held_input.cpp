// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "held_input.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPointer>
#include <QPointingDevice>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <memory>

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

// The device a held event came from, or the primary one where it has gone meanwhile (a mouse
// unplugged during the command): events are not made without one.
const QPointingDevice* deviceStill(const QPointer<const QPointingDevice>& device) {
    return device ? device.get() : QPointingDevice::primaryPointingDevice();
}

// What makes the event again, as it came, sharing nothing with the events made meanwhile.
std::function<std::unique_ptr<QEvent>()> remaking(const QEvent* event) {
    if (event->type() == QEvent::Wheel) {
        const auto* wheel = static_cast<const QWheelEvent*>(event);
        return
            [position = wheel->position(), global = wheel->globalPosition(),
             pixels = wheel->pixelDelta(), angle = wheel->angleDelta(), buttons = wheel->buttons(),
             modifiers = wheel->modifiers(), phase = wheel->phase(), inverted = wheel->inverted(),
             device = QPointer<const QPointingDevice>(wheel->pointingDevice()),
             timestamp = wheel->timestamp()] {
                auto made = std::make_unique<QWheelEvent>(
                    position, global, pixels, angle, buttons, modifiers, phase, inverted,
                    Qt::MouseEventNotSynthesized, deviceStill(device));
                made->setTimestamp(timestamp);
                return std::unique_ptr<QEvent>(std::move(made));
            };
    }
    if (const auto* mouse = dynamic_cast<const QMouseEvent*>(event)) {
        return [type = mouse->type(), position = mouse->position(), scene = mouse->scenePosition(),
                global = mouse->globalPosition(), button = mouse->button(),
                buttons = mouse->buttons(), modifiers = mouse->modifiers(),
                device = QPointer<const QPointingDevice>(mouse->pointingDevice()),
                timestamp = mouse->timestamp()] {
            auto made = std::make_unique<QMouseEvent>(type, position, scene, global, button,
                                                      buttons, modifiers, deviceStill(device));
            made->setTimestamp(timestamp);
            return std::unique_ptr<QEvent>(std::move(made));
        };
    }
    // Keys, shortcuts and an input method's text carry no shared state.
    std::shared_ptr<const QEvent> copy(event->clone());
    return [copy] { return std::unique_ptr<QEvent>(copy->clone()); };
}

}  // namespace

HeldInput::HeldInput(InputDuringWork allowed) : allowed_(std::move(allowed)) {
    QCoreApplication::instance()->installEventFilter(this);
}

HeldInput::~HeldInput() {
    QCoreApplication::instance()->removeEventFilter(this);
    if (held_.empty()) {
        return;
    }
    // Posted, the replay comes before input that comes later; each event is made and delivered
    // before the next is made, as the system's are. A command the replay starts holds what comes
    // during it, and replays that once the rest of this replay is over.
    auto replay = std::make_shared<std::vector<Held>>(std::move(held_));
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [replay] {
            for (const Held& held : *replay) {
                if (held.receiver) {
                    const std::unique_ptr<QEvent> event = held.make();
                    QCoreApplication::sendEvent(held.receiver, event.get());
                }
            }
        },
        Qt::QueuedConnection);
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
        held_.push_back({receiver, remaking(event)});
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
