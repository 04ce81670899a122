// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "command_dispatcher.h"

#include <exception>
#include <new>

#include "error_box.h"
#include "exceptions.h"
#include "stop_request.h"

namespace quorvel {

void CommandDispatcher::run(QWidget* owner, const std::function<void()>& command) {
    QString message;
    try {
        command();
        return;
    } catch (const CommandCancelled&) {
        // The user's own doing: nothing to tell.
        return;
    } catch (const Exception& error) {
        // Messages carry paths as the file system spells them: bytes, UTF-8 on this desktop.
        message = QString::fromLocal8Bit(error.what());
    } catch (const std::bad_alloc&) {
        message = QStringLiteral("Out of memory");
    } catch (const std::exception& error) {
        // Not one of the program's own errors, but the program goes on all the same.
        message = QString::fromLocal8Bit(error.what());
    }
    errorBox_.show(owner, title_, errorBoxText(message));
}

}  // namespace quorvel
