// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <optional>
#include <string>
#include <string_view>

class QUrl;

namespace quorvel {

// A file's name as the window carries it, and back to the bytes the system knows it by: a name
// that is not UTF-8 keeps its bytes (each as a lone surrogate, shown as U+FFFD). Qt's own
// conversions (QFile::encodeName, QUrl::toLocalFile, QCoreApplication::arguments) turn such a
// byte into U+FFFD for good, and with it the name into another file's, so names go through these.
QString fileNameText(std::string_view bytes);
std::string fileNameBytes(const QString& text);

// The bytes of the local file a file: URL names (its percent escapes decoded as bytes, as the
// desktop encodes them); nothing for any other URL.
std::optional<std::string> localFileBytes(const QUrl& url);

// Whether the name is a folder's (following links).
bool isFolder(const std::string& bytes);

}  // namespace quorvel
