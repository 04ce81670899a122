// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>

#include "page_encoding.h"

namespace quorvel {

class LineFile;

// The encoding of a file, found from its first bytes as a page's is (page_encoding.h). A file
// that cannot be read raises EFOpenError.
PageEncoding detectFileEncoding(const std::string& path);
PageEncoding detectFileEncoding(const LineFile& file);

}  // namespace quorvel
