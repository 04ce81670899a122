// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

class QEvent;
class QWidget;

namespace quorvel {

// What the user may still do while a command runs: press Escape, or click a stop button. Every
// other key and click waits.
struct InputDuringWork {
    QWidget* stopButton = nullptr;
    // Called for Escape; without it, Escape waits like any key.
    std::function<void()> onEscape;
};

// While it lives, the user's keys, clicks, wheel turns and shortcuts wait, held back from the
// program, and are delivered in the order they came once it is gone and the event loop turns, as
// if the program had only been busy: a click goes to what is under its place in the window then,
// with its own press and release; moving the pointer over other widgets is dropped, not
// replayed. Escape and the pointer on the stop button go through as InputDuringWork says.
class HeldInput : public QObject {
  public:
    explicit HeldInput(InputDuringWork allowed);
    ~HeldInput() override;
    HeldInput(const HeldInput&) = delete;
    HeldInput& operator=(const HeldInput&) = delete;

  protected:
    bool eventFilter(QObject* receiver, QEvent* event) override;

  private:
    bool goesToStopButton(QObject* receiver, QEvent* event);

    InputDuringWork allowed_;
    bool buttonPressed_ = false;  // a press on the stop button, not yet released
    // A held event is kept as what makes it again: Qt's pointer events share their point with
    // the pointer device, which the next pointer event changes, so a copy kept would move with
    // the clicks that come after it.
    struct Held {
        QPointer<QObject> receiver;
        std::function<std::unique_ptr<QEvent>()> make;
    };
    std::vector<Held> held_;
};

}  // namespace quorvel
