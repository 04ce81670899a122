// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "file_chooser.h"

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

}  // namespace quorvel
