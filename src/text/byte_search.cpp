// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "byte_search.h"

#include <bit>

#include "text_ops.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quorvel {
namespace {

#if defined(__SSE2__)
// Sixteen bytes at a time: a bit mask of the offsets whose byte equals a or b. The masks are
// unsigned, as std::countr_zero wants; movemask's int never has more than its low 16 bits set.
inline unsigned matchEither(const char* at, __m128i a, __m128i b) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    return static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(block, a), _mm_cmpeq_epi8(block, b))));
}
#endif

// Offset of the first byte at or after from that equals a or b; the scalar tail and fallback.
std::size_t findEither(std::string_view text, std::size_t from, char a, char b) {
    const char* const data = text.data();
    const std::size_t size = text.size();
    std::size_t at = from;
#if defined(__SSE2__)
    const __m128i wantA = _mm_set1_epi8(a);
    const __m128i wantB = _mm_set1_epi8(b);
    for (; at + 16 <= size; at += 16) {
        if (const unsigned mask = matchEither(data + at, wantA, wantB)) {
            return at + static_cast<std::size_t>(std::countr_zero(mask));
        }
    }
    if (at < size && size >= 16) {
        // The last bytes as one block that overlaps those already searched, masked off.
        const std::size_t last = size - 16;
        const unsigned mask = matchEither(data + last, wantA, wantB) & ~((1u << (at - last)) - 1);
        return mask != 0 ? last + static_cast<std::size_t>(std::countr_zero(mask)) : npos;
    }
#endif
    for (; at < size; ++at) {
        if (data[at] == a || data[at] == b) {
            return at;
        }
    }
    return npos;
}

}  // namespace

std::size_t findDoubleSpace(std::string_view text, std::size_t from) {
    const char* const data = text.data();
    const std::size_t size = text.size();
    std::size_t at = from;
#if defined(__SSE2__)
    const __m128i space = _mm_set1_epi8(' ');
    // Bit i: the bytes at block + i and block + i + 1 are both spaces.
    const auto pairsAt = [&](std::size_t block) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + block));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + block + 1));
        return static_cast<unsigned>(_mm_movemask_epi8(
            _mm_and_si128(_mm_cmpeq_epi8(here, space), _mm_cmpeq_epi8(next, space))));
    };
    for (; at + 17 <= size; at += 16) {
        if (const unsigned mask = pairsAt(at)) {
            return at + static_cast<std::size_t>(std::countr_zero(mask));
        }
    }
    if (at + 1 < size && size >= 17) {
        // The last pairs as one block that overlaps those already searched, masked off.
        const std::size_t last = size - 17;
        const unsigned mask = pairsAt(last) & ~((1u << (at - last)) - 1);
        return mask != 0 ? last + static_cast<std::size_t>(std::countr_zero(mask)) : npos;
    }
#endif
    for (; at + 1 < size; ++at) {
        if (data[at] == ' ' && data[at + 1] == ' ') {
            return at;
        }
    }
    return npos;
}

std::size_t findLineBreak(std::string_view text, std::size_t from) {
    return findEither(text, from, '\r', '\n');
}

std::size_t findInAsciiUpper(std::string_view text, std::string_view pattern, std::size_t from) {
    if (pattern.empty() || pattern.size() > text.size()) {
        return npos;
    }
    // A byte shows as the pattern's byte in upper-cased text when it is that byte, or its lower
    // case letter; a lower-case letter in the pattern never shows.
    const auto lowerOf = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    const auto matchesAt = [&](std::size_t at) {
        for (std::size_t k = 0; k < pattern.size(); ++k) {
            if (asciiUpperChar(text[at + k]) != pattern[k]) {
                return false;
            }
        }
        return true;
    };
    const std::size_t last = text.size() - pattern.size();
    std::size_t at = from;
#if defined(__SSE2__)
    if (pattern.size() >= 2) {
        // Candidates are the offsets whose first two bytes fit; only those are compared in full.
        const __m128i first = _mm_set1_epi8(pattern[0]);
        const __m128i firstLower = _mm_set1_epi8(lowerOf(pattern[0]));
        const __m128i second = _mm_set1_epi8(pattern[1]);
        const __m128i secondLower = _mm_set1_epi8(lowerOf(pattern[1]));
        for (; at + 16 <= last + 1 && at + 17 <= text.size(); at += 16) {
            unsigned mask = matchEither(text.data() + at, first, firstLower) &
                            matchEither(text.data() + at + 1, second, secondLower);
            while (mask != 0) {
                const std::size_t candidate = at + static_cast<std::size_t>(std::countr_zero(mask));
                if (matchesAt(candidate)) {
                    return candidate;
                }
                mask &= mask - 1;
            }
        }
    }
#endif
    for (; at <= last; ++at) {
        if (matchesAt(at)) {
            return at;
        }
    }
    return npos;
}

}  // namespace quorvel
