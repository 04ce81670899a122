// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QApplication>
#include <QEvent>
#include <exception>
#include <functional>

namespace quorvel {

// The programs' application object. Qt lets no exception cross its event loop: one that escapes
// an event handler (a paint that runs out of memory, say) would end the program. Here it is
// caught where Qt delivers the event and handed to the failure handler the main window sets, so
// that the error box tells of it and the program goes on.
class GuardedApplication : public QApplication {
  public:
    GuardedApplication(int& argc, char** argv);

    // The application object, when the program made one of these.
    static GuardedApplication* instance();

    // Called where the failure was caught, in the middle of whatever Qt was doing (a paint, say):
    // it takes note and leaves the rest, a dialog above all, for the event loop to come back to.
    using FailureHandler =
        std::function<void(QObject* receiver, QEvent::Type event, std::exception_ptr error)>;
    // Without one, failures are written to the error output.
    void setFailureHandler(FailureHandler handler) { handler_ = std::move(handler); }

    bool notify(QObject* receiver, QEvent* event) override;

  private:
    FailureHandler handler_;
};

}  // namespace quorvel
