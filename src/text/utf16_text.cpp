// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "utf16_text.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "text_codec.h"

namespace quorvel {
namespace {

bool isHigh(char32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLow(char32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Eight bytes at a time, each byte's flag (0 or 1) summed in the byte itself: at most 255 words
// before the bytes are added up. (A bit count would do it too, but not every processor the
// program is built for counts bits in one instruction.)
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
constexpr std::uint64_t kEvenBytes = 0x00FF00FF00FF00FFULL;
constexpr std::size_t kWordsPerSum = 255;

std::uint64_t continuationFlags(std::uint64_t word) {
    // 10xxxxxx: the high bit set and the next one clear.
    return (word & ~(word << 1) & kHighBits) >> 7;
}

std::uint64_t fourByteLeadFlags(std::uint64_t word) {
    // 11110xxx and above: the four high bits set.
    return (word & (word << 1) & (word << 2) & (word << 3) & kHighBits) >> 7;
}

std::size_t sumOfBytes(std::uint64_t sums) {
    const std::uint64_t pairs = (sums & kEvenBytes) + ((sums >> 8) & kEvenBytes);
    return static_cast<std::size_t>((pairs * 0x0001000100010001ULL) >> 48);
}

}  // namespace

std::size_t utf16Length(std::string_view utf8) {
    // A gigabyte list is counted as it is loaded.
    constexpr std::size_t kWord = sizeof(std::uint64_t);
    std::size_t units = utf8.size();
    const std::size_t words = utf8.size() & ~(kWord - 1);
    std::size_t at = 0;
    while (at < words) {
        std::uint64_t continuations = 0;
        std::uint64_t leads = 0;
        const std::size_t end = std::min(words, at + kWordsPerSum * kWord);
        for (; at < end; at += kWord) {
            std::uint64_t word = 0;
            std::memcpy(&word, utf8.data() + at, sizeof word);
            continuations += continuationFlags(word);
            leads += fourByteLeadFlags(word);
        }
        units -= sumOfBytes(continuations);
        units += sumOfBytes(leads);
    }
    for (; at < utf8.size(); ++at) {
        const auto byte = static_cast<unsigned char>(utf8[at]);
        units -= (byte & 0xC0) == 0x80 ? 1 : 0;
        units += byte >= 0xF0 ? 1 : 0;
    }
    return units;
}

std::size_t utf8LengthOfUnits(std::string_view utf8, std::size_t units) {
    std::size_t counted = 0;
    for (std::size_t at = 0; at < utf8.size(); ++at) {
        const auto byte = static_cast<unsigned char>(utf8[at]);
        if ((byte & 0xC0) == 0x80) {
            continue;
        }
        const std::size_t after = counted + (byte >= 0xF0 ? 2 : 1);
        if (after > units) {
            return at;
        }
        counted = after;
    }
    return utf8.size();
}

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
