// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "program_icon.h"

#include <QApplication>
#include <QDir>
#include <QImageReader>

namespace quorvel {

QString applicationId(const QString& programName) {
    return QStringLiteral("io.github.quorvel.") + programName;
}

QIcon builtInProgramIcon() {
    // PNGs rather than the SVG: Qt's SVG image plugin is not always installed. The build
    // compiles in every size it installs.
    QIcon icon;
    const QDir folder(QStringLiteral(":/quorvel/icons"));
    for (const QString& name : folder.entryList({QStringLiteral("*.png")}, QDir::Files)) {
        const QString path = folder.filePath(name);
        icon.addFile(path, QImageReader(path).size());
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
