// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QIcon>
#include <QString>

namespace quorvel {

// A program's application id: it names the program's desktop entry, icon and metainfo.
QString applicationId(const QString& programName);

// The icon compiled into the programs, at every size the icon theme is given.
QIcon builtInProgramIcon();

// Ties every window of the program to its desktop entry and gives them its icon: the icon
// theme's under the application id when installed, else the built-in copy (the build tree).
void applyProgramIdentity(const QString& programName);

}  // namespace quorvel
