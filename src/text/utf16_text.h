// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// UTF-16 to UTF-8 as browsers decode it: a lone surrogate, or an odd byte at the end, becomes
// U+FFFD, and the rest of the text is kept.

#include <string>
#include <string_view>

namespace quorvel {

// The bytes, UTF-16 code units in the byte order given, as UTF-8.
std::string utf16ToUtf8(std::string_view units, bool bigEndian);

}  // namespace quorvel
