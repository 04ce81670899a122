// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

struct UCollator;

namespace quorvel {

// A collator's order of lines, decided without it where it can be: for ASCII characters that each
// make one collation element of their own (no expansion, not ignorable, all with one secondary
// weight, none starting a contraction with another ASCII character), comparing at secondary
// strength is comparing their primary weights one character after the other, which a table of
// ranks does in a few cycles each. Wherever a line holds any other byte before the order is
// decided, or a character that starts a contraction is followed by one that might end it, the
// order is left undecided, for the collator itself to compare.
class AsciiOrder {
  public:
    static constexpr int kUndecided = 2;

    // Ranks nothing (so decides nothing) for a collator whose settings make the ranks wrong.
    explicit AsciiOrder(const UCollator* collator);

    // Negative, zero or positive as left sorts before, with or after right; kUndecided when the
    // ranks do not tell.
    int compare(std::string_view left, std::string_view right) const {
        const std::size_t common = left.size() < right.size() ? left.size() : right.size();
        std::size_t i = 0;
        if (printableRanked_) {
            const int decided = compareBlocks(left, right, common, i);
            if (decided != kAlike) {
                return decided;
            }
        }
        for (; i < common; ++i) {
            const std::uint8_t a = rank_[static_cast<unsigned char>(left[i])];
            const std::uint8_t b = rank_[static_cast<unsigned char>(right[i])];
            if (a == 0 || b == 0) {
                return kUndecided;
            }
            if (a != b) {
                return decidedAt(left, right, i);
            }
        }
        if (left.size() == right.size()) {
            return 0;
        }
        // The longer line's next character has a primary weight, so it sorts after.
        const std::string_view longer = left.size() > right.size() ? left : right;
        if (rank_[static_cast<unsigned char>(longer[common])] == 0 || mayContract(longer, common)) {
            return kUndecided;
        }
        return left.size() < right.size() ? -1 : 1;
    }

  private:
    static constexpr std::uint64_t kOnes = ~std::uint64_t{0} / 255;
    static constexpr std::uint64_t kHighs = kOnes * 0x80;
    // What compareBlocks() gives when the blocks do not decide.
    static constexpr int kAlike = 3;

    // Lines of a list often start alike for dozens of bytes, or differ in letter case only: they
    // are compared from i a block of bytes at a time while both blocks are printable, letters in
    // one case where ranks allow, and at the first byte that differs then, their ranks differ.
    // The order decided so, or kAlike with i moved on past bytes equal in rank, where the lines
    // go on a byte at a time.
    int compareBlocks(std::string_view left, std::string_view right, std::size_t common,
                      std::size_t& i) const {
#if defined(__SSE2__)
        for (; i + 16 <= common; i += 16) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(left.data() + i));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(right.data() + i));
            const auto printable = static_cast<unsigned>(
                _mm_movemask_epi8(_mm_and_si128(printableBytes(a), printableBytes(b))));
            const auto same = static_cast<unsigned>(
                _mm_movemask_epi8(lettersFold_ ? _mm_cmpeq_epi8(foldedCase(a), foldedCase(b))
                                               : _mm_cmpeq_epi8(a, b)));
            const unsigned alike = printable & same;
            if (alike == 0xffff) {
                continue;
            }
            const auto first = static_cast<std::size_t>(std::countr_zero(~alike & 0xffff));
            if (lettersFold_ && (printable >> first & 1) != 0) {
                return decidedAt(left, right, i + first);
            }
            i += first;
            return kAlike;
        }
#endif
        for (; i + 8 <= common; i += 8) {
            std::uint64_t a = 0;
            std::uint64_t b = 0;
            std::memcpy(&a, left.data() + i, 8);
            std::memcpy(&b, right.data() + i, 8);
            if (a == b) {
                if (!allPrintable(a)) {
                    return kAlike;
                }
                continue;
            }
            if (!lettersFold_ || !allPrintable(a) || !allPrintable(b)) {
                return kAlike;
            }
            const std::uint64_t differ = foldedCase(a) ^ foldedCase(b);
            if (differ != 0) {
                return decidedAt(left, right, i + firstByteSet(differ));
            }
        }
        return kAlike;
    }

    // The order where the ranked characters at line[i] of both lines, the first to differ in
    // rank, decide it: theirs, unless one of them may start a contraction.
    int decidedAt(std::string_view left, std::string_view right, std::size_t i) const {
        if (mayContract(left, i) || mayContract(right, i)) {
            return kUndecided;
        }
        return rank_[static_cast<unsigned char>(left[i])] <
                       rank_[static_cast<unsigned char>(right[i])]
                   ? -1
                   : 1;
    }

    // Whether all 8 bytes lie in ' ' to '~'.
    static bool allPrintable(std::uint64_t word) {
        const std::uint64_t below = (word - kOnes * 0x20) & ~word;
        const std::uint64_t above = (word + kOnes * (0x7f - 0x7e)) | word;
        return ((below | above) & kHighs) == 0;
    }
    // The 8 printable bytes with 'A' to 'Z' in lower case.
    static std::uint64_t foldedCase(std::uint64_t word) {
        const std::uint64_t fromA = word + kOnes * (0x80 - 'A');
        const std::uint64_t pastZ = word + kOnes * (0x80 - 'Z' - 1);
        return word | ((fromA & ~pastZ & kHighs) >> 2);
    }
#if defined(__SSE2__)
    // 0xff for each of the 16 bytes in ' ' to '~', 0 for the others.
    static __m128i printableBytes(__m128i bytes) {
        return _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8(' ' - 1)),
                             _mm_cmplt_epi8(bytes, _mm_set1_epi8('~' + 1)));
    }
    // The 16 bytes with 'A' to 'Z' in lower case.
    static __m128i foldedCase(__m128i bytes) {
        const __m128i upper = _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8('A' - 1)),
                                            _mm_cmplt_epi8(bytes, _mm_set1_epi8('Z' + 1)));
        return _mm_or_si128(bytes, _mm_and_si128(upper, _mm_set1_epi8(0x20)));
    }
#endif
    // The first of a word's bytes, in the line's order, that is not 0.
    static std::size_t firstByteSet(std::uint64_t word) {
        if constexpr (std::endian::native == std::endian::little) {
            return static_cast<std::size_t>(std::countr_zero(word)) / 8;
        } else {
            return static_cast<std::size_t>(std::countl_zero(word)) / 8;
        }
    }

    // Whether the ranked character at line[i], where the order is decided, starts a contraction
    // (whose other characters are never ASCII) with what follows it. Those before it are all
    // ranked, so ASCII, and each was followed by a ranked one.
    bool mayContract(std::string_view line, std::size_t i) const {
        return startsContraction_[static_cast<unsigned char>(line[i])] && i + 1 < line.size() &&
               static_cast<unsigned char>(line[i + 1]) >= 0x80;
    }

    // 0 for a byte not ranked; equal ranks for characters equal in the order (letter case).
    std::array<std::uint8_t, 256> rank_{};
    std::array<bool, 256> startsContraction_{};
    // Whether every character from ' ' to '~' is ranked. One that starts a contraction may be
    // passed with the rest of a word: what follows it is ranked too, or decides nothing.
    bool printableRanked_ = false;
    // Whether, moreover, two of them are equal in rank exactly when they are the same letter in
    // either case, or the same character (not so in Turkish, whose i and I are two letters).
    bool lettersFold_ = false;
};

}  // namespace quorvel
