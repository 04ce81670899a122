// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Byte-level text operations shared by the scan and the conversion.
// Positions are 1-based and 0 means "not found", so results read like the rules they implement.

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvel {

// Only a to z change; every other byte stays, whatever the locale.
constexpr char ansiUpperChar(char c) {
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

std::string ansiUpper(std::string_view text);

// Position of the first occurrence of pattern in text, byte for byte; 0 when absent or when
// either is empty.
std::size_t find(std::string_view text, std::string_view pattern);

// The same as find(ansiUpper(text), pattern), without building the upper-cased copy.
std::size_t findInUpper(std::string_view text, std::string_view pattern);

// One left-to-right pass replacing every non-overlapping occurrence of pattern, letters compared
// without regard to case; replaced text is not searched again.
// The result goes into a buffer the caller reuses.
void replaceAllIgnoreCaseInto(std::string_view text, std::string_view pattern,
                              std::string_view replacement, std::string& result);

// A start below 1 counts as 1; a count of zero or less, or a start past the end, gives an empty
// text; a count that runs past the end stops there.
std::string_view subText(std::string_view text, long long start, long long count);

std::string decimal(long long value);

// Every run of two or more spaces (code 32) becomes one space; tabs and the like stay.
void collapseSpaces(std::string& text);

}  // namespace quorvel
