// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "utf16_text.h"

#include <cstddef>
#include <cstdint>

#include "text_codec.h"

namespace quorvel {
namespace {

bool isHigh(char32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLow(char32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

}  // namespace

std::string utf16ToUtf8(std::string_view units, bool bigEndian) {
    constexpr char32_t kReplacement = 0xFFFD;
    const auto unitAt = [&](std::size_t at) -> char32_t {
        const auto first = static_cast<unsigned char>(units[at]);
        const auto second = static_cast<unsigned char>(units[at + 1]);
        return bigEndian ? static_cast<char32_t>(first << 8 | second)
                         : static_cast<char32_t>(second << 8 | first);
    };
    std::string out;
    // One unit of two bytes takes at most three in UTF-8, and a pair of four bytes takes four, so
    // half as much again holds all whole units.
    out.reserve(units.size() + units.size() / 2);
    // Rounds down to an even count, 7 to 6, so that unitAt always has its second byte.
    const std::size_t whole = units.size() & ~std::size_t{1};
    for (std::size_t at = 0; at < whole; at += 2) {
        const char32_t unit = unitAt(at);
        if (isHigh(unit) && at + 2 < whole && isLow(unitAt(at + 2))) {
            // 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200, which is U+1F600.
            appendUtf8(0x10000 + ((unit - 0xD800) << 10) + (unitAt(at + 2) - 0xDC00), out);
            at += 2;
        } else {
            // A lone high surrogate uses up only itself, so the unit after it is still read in its
            // own right.
            appendUtf8(isHigh(unit) || isLow(unit) ? kReplacement : unit, out);
        }
    }
    if (whole != units.size()) {
        appendUtf8(kReplacement, out);
    }
    return out;
}

}  // namespace quorvel
