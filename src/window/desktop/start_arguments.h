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

// arguments as the program was given them, the program first, past the options Qt has taken
// (argv once QApplication is made), each name's bytes kept as fileNameText keeps them.
StartArguments readStartArguments(const QStringList& arguments);

// argv as readStartArguments takes it: Qt's own arguments() would turn a name's bytes that are
// not UTF-8 into U+FFFD, and so into another file's name.
QStringList argumentsAsGiven(int argc, const char* const* argv);

}  // namespace quorvel
