// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace quorvel {

// What a program was started with, past the options Qt takes for itself: the page to open, as a
// file manager's "Open With" gives it, and a line for the error output for each argument left
// aside (an option, a folder, a page past the first). The window starts whatever they are.
struct StartArguments {
    std::optional<QString> page;
    QStringList leftAside;
};

// arguments as QCoreApplication::arguments() gives them: the program first.
StartArguments readStartArguments(const QStringList& arguments);

}  // namespace quorvel
