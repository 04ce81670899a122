// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ascii_order.h"

#include <unicode/ucol.h>
#include <unicode/ucoleitr.h>
#include <unicode/uset.h>

#include <algorithm>
#include <bitset>
#include <memory>
#include <vector>

namespace quorvel {
namespace {

constexpr int kAsciiEnd = 0x80;

// The settings under which a character's single collation element is all that orders it: only
// the primary and secondary levels, punctuation not shifted away, digits not read as numbers.
bool ranksHold(const UCollator* collator) {
    UErrorCode status = U_ZERO_ERROR;
    const bool plain =
        ucol_getStrength(collator) == UCOL_SECONDARY &&
        ucol_getAttribute(collator, UCOL_ALTERNATE_HANDLING, &status) == UCOL_NON_IGNORABLE &&
        ucol_getAttribute(collator, UCOL_CASE_LEVEL, &status) == UCOL_OFF &&
        ucol_getAttribute(collator, UCOL_NUMERIC_COLLATION, &status) == UCOL_OFF;
    return plain && U_SUCCESS(status) != 0;
}

bool isAscii(UChar unit) {
    return unit < kAsciiEnd;
}

// Marks the ASCII characters of one item of such a set (a range of characters, or a string).
bool markItem(const USet* set, int32_t item, std::bitset<kAsciiEnd>& entangled,
              std::bitset<kAsciiEnd>& starters) {
    UChar32 start = 0;
    UChar32 end = 0;
    constexpr int32_t kCapacity = 64;
    UChar text[kCapacity];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = uset_getItem(set, item, &start, &end, text, kCapacity, &status);
    if (U_FAILURE(status)) {
        return false;
    }
    if (length == 0) {
        for (UChar32 c = start; c <= end && c < kAsciiEnd; ++c) {
            entangled.set(static_cast<std::size_t>(c));
        }
    } else if (length == 1 || isAscii(text[0])) {
        const bool asciiAfter = std::any_of(text + 1, text + length, isAscii);
        if (length == 1 || asciiAfter) {
            for (int32_t i = 0; i < length; ++i) {
                if (isAscii(text[i])) {
                    entangled.set(text[i]);
                }
            }
        } else {
            starters.set(text[0]);
        }
    }
    return true;
}

// The ASCII characters whose order is more than their own element: those in a contraction (or a
// context) that holds another ASCII character after its first, and the ones that expand; and, in
// starters, those that start contractions whose other characters are not ASCII. A contraction
// that starts with another character never holds a line's ASCII start.
bool markEntangled(const UCollator* collator, std::bitset<kAsciiEnd>& entangled,
                   std::bitset<kAsciiEnd>& starters) {
    const auto closeSet = [](USet* set) { uset_close(set); };
    const std::unique_ptr<USet, decltype(closeSet)> contractions(uset_openEmpty(), closeSet);
    const std::unique_ptr<USet, decltype(closeSet)> expansions(uset_openEmpty(), closeSet);
    UErrorCode status = U_ZERO_ERROR;
    ucol_getContractionsAndExpansions(collator, contractions.get(), expansions.get(), UBool{1},
                                      &status);
    if (U_FAILURE(status)) {
        return false;
    }
    for (const USet* set : {contractions.get(), expansions.get()}) {
        for (int32_t item = 0; item < uset_getItemCount(set); ++item) {
            if (!markItem(set, item, entangled, starters)) {
                return false;
            }
        }
    }
    return true;
}

// The character's collation element, when it makes exactly one.
bool singleElement(const UCollator* collator, UChar c, int32_t& element) {
    UErrorCode status = U_ZERO_ERROR;
    UCollationElements* elements = ucol_openElements(collator, &c, 1, &status);
    if (U_FAILURE(status)) {
        return false;
    }
    element = ucol_next(elements, &status);
    const int32_t after = ucol_next(elements, &status);
    ucol_closeElements(elements);
    return U_SUCCESS(status) != 0 && element != UCOL_NULLORDER && after == UCOL_NULLORDER;
}

}  // namespace

AsciiOrder::AsciiOrder(const UCollator* collator) {
    std::bitset<kAsciiEnd> entangled;
    std::bitset<kAsciiEnd> starters;
    if (!ranksHold(collator) || !markEntangled(collator, entangled, starters)) {
        return;
    }
    int32_t reference = 0;
    if (!singleElement(collator, u'a', reference)) {
        return;
    }
    std::vector<UChar> ranked;
    for (int c = 0; c < kAsciiEnd; ++c) {
        int32_t element = 0;
        if (!entangled[static_cast<std::size_t>(c)] &&
            singleElement(collator, static_cast<UChar>(c), element) &&
            ucol_primaryOrder(element) != 0 &&
            ucol_secondaryOrder(element) == ucol_secondaryOrder(reference)) {
            ranked.push_back(static_cast<UChar>(c));
        }
    }
    const auto order = [&](UChar a, UChar b) { return ucol_strcoll(collator, &a, 1, &b, 1); };
    std::sort(ranked.begin(), ranked.end(),
              [&](UChar a, UChar b) { return order(a, b) == UCOL_LESS; });
    std::uint8_t rank = 0;
    for (std::size_t i = 0; i < ranked.size(); ++i) {
        if (i == 0 || order(ranked[i - 1], ranked[i]) != UCOL_EQUAL) {
            ++rank;
        }
        rank_[ranked[i]] = rank;
        startsContraction_[ranked[i]] = starters[ranked[i]];
    }
    printableRanked_ = true;
    for (int c = ' '; c <= '~'; ++c) {
        printableRanked_ = printableRanked_ && rank_[static_cast<std::size_t>(c)] != 0;
    }
    const auto folded = [](int c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
    lettersFold_ = printableRanked_;
    for (int c = ' '; c <= '~'; ++c) {
        for (int d = ' '; d <= '~'; ++d) {
            const bool sameRank =
                rank_[static_cast<std::size_t>(c)] == rank_[static_cast<std::size_t>(d)];
            lettersFold_ = lettersFold_ && sameRank == (folded(c) == folded(d));
        }
    }
}

}  // namespace quorvel
