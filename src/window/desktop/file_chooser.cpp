// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "file_chooser.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <QFileInfo>
#include <memory>

#include "any_name_file_dialog.h"
#include "file_name.h"

namespace quorvel {

// Asks the user for a path and adjusts the extension of such paths. Each call of choose builds a
// new dialog from the FileDialog settings and returns the first selected file, or nothing when the
// dialog is cancelled or selects none. The two functions after it work on a path alone:
// withDefaultSuffix only edits text, while withExistingSuffixCase looks on the disk.
std::optional<QString> QtFileChooser::choose(QWidget* parent, const FileDialog& dialog) {
    AnyNameFileDialog box(parent);
    const bool save = dialog.mode == FileDialog::Mode::Save;
    box.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // The open dialog takes a name that does not exist; the scan then reports it.
    box.setFileMode(QFileDialog::AnyFile);
    box.useNameFilters(dialog.nameFilters);
    box.setDefaultSuffix(dialog.defaultSuffix);
    box.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (box.exec() != QDialog::Accepted || box.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return box.selectedFiles().constFirst();
}

QString withDefaultSuffix(const QString& path, const QString& suffix) {
    // Any dot in the file name counts as an extension, a dot in a folder does not: with "html",
    // "notes.v2" stays and "/a.b/page" becomes "/a.b/page.html".
    if (suffix.isEmpty() || QFileInfo(path).fileName().contains(u'.')) {
        return path;
    }
    return path + u'.' + suffix;
}

QString withExistingSuffixCase(const QString& path, const QString& suffix) {
    const qsizetype slash = path.lastIndexOf(u'/');
    const QString fileName = path.mid(slash + 1);
    struct stat info {};
    // The suffix is compared with case here, so "page.html" with suffix "HTML" comes back
    // unchanged.
    if (suffix.isEmpty() || !fileName.endsWith(u'.' + suffix) ||
        ::stat(fileNameBytes(path).c_str(), &info) == 0) {
        return path;
    }
    // Read as bytes: Qt's listing leaves out names that are not UTF-8.
    const QString folder = slash < 0 ? QStringLiteral(".") : path.left(slash + 1);
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(fileNameBytes(folder).c_str()),
                                                      &::closedir);
    if (!listing) {
        return path;
    }
    const QString stem = fileName.chopped(suffix.size());  // with its dot
    QString found;
    while (const dirent* entry = ::readdir(listing.get())) {
        const QString name = fileNameText(entry->d_name);
        // Equal length keeps out "page.my.html" when "page.html" is sought. Folders are skipped
        // too.
        if (name.size() != fileName.size() || !name.startsWith(stem) ||
            !name.endsWith(suffix, Qt::CaseInsensitive) ||
            (::fstatat(::dirfd(listing.get()), entry->d_name, &info, 0) == 0 &&
             S_ISDIR(info.st_mode))) {
            continue;
        }
        // The first match stands until the lower case one turns up, whatever order readdir gives.
        if (found.isEmpty() || name == stem + suffix.toLower()) {
            found = name;
        }
    }
    return found.isEmpty() ? path : path.chopped(fileName.size()) + found;
}

}  // namespace quorvel
