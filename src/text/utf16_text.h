// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// UTF-16 to UTF-8 as browsers decode it: a lone surrogate, or an odd byte at the end, becomes
// U+FFFD, and the rest of the text is kept. And how long UTF-8 text is in UTF-16.

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvel {

// The bytes, UTF-16 code units in the byte order given, as UTF-8.
std::string utf16ToUtf8(std::string_view units, bool bigEndian);

// How many UTF-16 code units UTF-8 text makes: one a character, two for one past U+FFFF. Counted
// a byte at a time (a lead byte counts, a continuation byte does not), so the counts of any two
// parts of a text, even one cut inside a character, add up to the count of the whole.
std::size_t utf16Length(std::string_view utf8);
// How many bytes of UTF-8 text make its first units UTF-16 code units: the start of the
// character that many units in (of a pair of units, the character's start, for its second).
std::size_t utf8LengthOfUnits(std::string_view utf8, std::size_t units);

}  // namespace quorvel
