// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "file_chooser.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace quorvel {

std::optional<QString> QtFileChooser::choose(QWidget* parent, const FileDialog& dialog) {
    QFileDialog box(parent);
    const bool save = dialog.mode == FileDialog::Mode::Save;
    box.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // The open dialog takes a name that does not exist; the scan then reports it.
    box.setFileMode(QFileDialog::AnyFile);
    box.setNameFilters(dialog.nameFilters);
    box.setDefaultSuffix(dialog.defaultSuffix);
    box.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (box.exec() != QDialog::Accepted || box.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return box.selectedFiles().constFirst();
}

QString withDefaultSuffix(const QString& path, const QString& suffix) {
    if (suffix.isEmpty() || QFileInfo(path).fileName().contains(u'.')) {
        return path;
    }
    return path + u'.' + suffix;
}

QString withExistingSuffixCase(const QString& path, const QString& suffix) {
    const QFileInfo named(path);
    const QString fileName = named.fileName();
    if (suffix.isEmpty() || named.exists() || !fileName.endsWith(u'.' + suffix)) {
        return path;
    }
    const QString stem = fileName.chopped(suffix.size());  // with its dot
    QString found;
    const QStringList names =
        named.dir().entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& name : names) {
        if (name.size() != fileName.size() || !name.startsWith(stem) ||
            !name.endsWith(suffix, Qt::CaseInsensitive)) {
            continue;
        }
        if (found.isEmpty() || name == stem + suffix.toLower()) {
            found = name;
        }
    }
    return found.isEmpty() ? path : path.chopped(fileName.size()) + found;
}

}  // namespace quorvel
