// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Byte-level text operations shared by the scan and the conversion.

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvel {

// Only a to z change; every other byte stays, whatever the locale.
constexpr char asciiUpperChar(char c) {
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

std::string asciiUpper(std::string_view text);

// One left-to-right pass replacing every non-overlapping occurrence of pattern, letters compared
// without regard to case; replaced text is not searched again.
// The result goes into a buffer the caller reuses.
void replaceAllIgnoreCaseInto(std::string_view text, std::string_view pattern,
                              std::string_view replacement, std::string& result);

std::string decimal(long long value);

// Every run of two or more spaces (code 32) becomes one space; tabs and the like stay.
void collapseSpaces(std::string& text);

}  // namespace quorvel
