// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "start_arguments.h"

#include "file_name.h"

namespace quorvel {

StartArguments readStartArguments(const QStringList& arguments) {
    StartArguments read;
    bool optionsEnded = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (!optionsEnded && argument == QStringLiteral("--")) {
            optionsEnded = true;
        } else if (!optionsEnded && argument.startsWith(u'-')) {
            read.leftAside << QStringLiteral("unknown option %1, left aside").arg(argument);
        } else if (isFolder(fileNameBytes(argument))) {
            read.leftAside
                << QStringLiteral("%1 is a folder, not a page: left aside").arg(argument);
        } else if (read.page) {
            read.leftAside
                << QStringLiteral("%1 left aside: one page is opened at a time").arg(argument);
        } else {
            // A page that is missing or cannot be read is the command's to report, in its box.
            read.page = argument;
        }
    }
    return read;
}

QStringList argumentsAsGiven(int argc, const char* const* argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << fileNameText(argv[i]);
    }
    return arguments;
}

}  // namespace quorvel
