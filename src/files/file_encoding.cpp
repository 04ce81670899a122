// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "file_encoding.h"

#include "line_file.h"

namespace quorvel {

PageEncoding detectFileEncoding(const std::string& path) {
    return detectFileEncoding(LineFile(path));
}

PageEncoding detectFileEncoding(const LineFile& file) {
    // Where the page tells nothing, the encoding browsers suggest for the user's language.
    return detectPageEncoding(file.head(kEncodingDetectionBytes),
                              file.size() <= kEncodingDetectionBytes,
                              suggestedEncodingForLocale(messagesLocaleFromEnvironment()));
}

}  // namespace quorvel
