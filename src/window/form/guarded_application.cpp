// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "guarded_application.h"

#include <cstdio>
#include <exception>

namespace quorvel {

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

GuardedApplication* GuardedApplication::instance() {
    return dynamic_cast<GuardedApplication*>(QCoreApplication::instance());
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    // Read first: the failure may leave little memory for anything else.
    const QEvent::Type type = event->type();
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        try {
            if (handler_) {
                handler_(receiver, type, std::current_exception());
                return false;
            }
            std::rethrow_exception(std::current_exception());
        } catch (const std::exception& error) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(applicationName()), error.what());
        } catch (...) {
            // Not even room to say so: the event is lost, the program goes on.
        }
        return false;
    }
}

}  // namespace quorvel
