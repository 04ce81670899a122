// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "program_icon.h"

#include <QApplication>

namespace quorvel {

QString applicationId(const QString& programName) {
    return QStringLiteral("io.github.quorvel.") + programName;
}

QIcon builtInProgramIcon() {
    // PNGs rather than the SVG: Qt's SVG image plugin is not always installed.
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        icon.addFile(QStringLiteral(":/quorvel/icons/quorvel-%1.png").arg(size), QSize(size, size));
    }
    return icon;
}

void applyProgramIdentity(const QString& programName) {
    const QString id = applicationId(programName);
    // On Wayland the compositor finds the desktop entry, and so the icon, by this name.
    QGuiApplication::setDesktopFileName(id);
    QApplication::setWindowIcon(QIcon::fromTheme(id, builtInProgramIcon()));
}

}  // namespace quorvel
