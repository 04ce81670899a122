// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "file_name.h"

#include <sys/stat.h>

#include <QUrl>

#include "file_name_text.h"

namespace quorvel {

// Converts file names between the system's bytes and the window's text, and takes such bytes from
// file: URLs. Callers that touch the disk need the bytes, as isFolder does.
QString fileNameText(std::string_view bytes) {
    const std::u16string text = fileNameToUtf16(bytes);
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

std::string fileNameBytes(const QString& text) {
    return fileNameFromUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                                 static_cast<std::size_t>(text.size())));
}

std::optional<std::string> localFileBytes(const QUrl& url) {
    if (!url.isLocalFile()) {
        return std::nullopt;
    }
    const QString host = url.host(QUrl::FullyEncoded);
    if (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0) {
        return std::nullopt;
    }
    // The encoded path is plain ASCII, so toLatin1 loses nothing, and "%E9" becomes the single
    // byte 0xE9.
    const QByteArray path =
        QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    if (path.isEmpty()) {
        return std::nullopt;
    }
    return path.toStdString();
}

bool isFolder(const std::string& bytes) {
    struct stat info {};
    // stat failing, as for a missing name, counts as no folder.
    return ::stat(bytes.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace quorvel
