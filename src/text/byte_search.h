// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Fast searches over bytes for the hot loops of the scan and the conversion. Each returns the
// 0-based offset of the first match at or after from, or npos.

#include <bit>
#include <cstddef>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quorvel {

inline constexpr std::size_t npos = std::string_view::npos;

// The first of two spaces in a row.
std::size_t findDoubleSpace(std::string_view text, std::size_t from = 0);

// The first CR or LF.
std::size_t findLineBreak(std::string_view text, std::size_t from = 0);

// Where asciiUpper(text) holds pattern, without building that copy: a letter of text matches
// the pattern's letter in either case, and a lower-case letter of pattern matches nothing. An
// empty pattern is never found.
std::size_t findInAsciiUpper(std::string_view text, std::string_view pattern, std::size_t from = 0);

// Calls onByte(offset) for every offset of text that holds byte, in order. For the scan, where
// "<" comes every few bytes and a search call for each would cost more than the search itself.
template <typename OnByte>
void forEachByte(std::string_view text, char byte, OnByte onByte) {
    const char* const data = text.data();
    const std::size_t size = text.size();
    std::size_t block = 0;
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi8(byte);
    for (; block + 16 <= size; block += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + block));
        auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted)));
        while (mask != 0) {
            onByte(block + static_cast<std::size_t>(std::countr_zero(mask)));
            mask &= mask - 1;
        }
    }
#endif
    for (std::size_t at = block; at < size; ++at) {
        if (data[at] == byte) {
            onByte(at);
        }
    }
}

}  // namespace quorvel
