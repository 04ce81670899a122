// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "locale_collator.h"

#include <unicode/ucol.h>

#include "ascii_order.h"
#include "text_codec.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace quorvel {
namespace {

// Some of the ASCII letters of a line, in UTF-8 and in UTF-16, in the other case.
void changeCaseOfSome(std::string& utf8, std::u16string& utf16, std::mt19937& random) {
    for (char& c : utf8) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (letter && random() % 3 == 0) {
            c = static_cast<char>(c ^ 0x20);
        }
    }
    utf16.clear();
    decodeAppend(utf8, ByteEncoding::Utf8, utf16);
}

int sign(int value) {
    return static_cast<int>(value > 0) - static_cast<int>(value < 0);
}

// A piece of a line in UTF-8 and in UTF-16.
struct Piece {
    std::string utf8;
    std::u16string utf16;
};

// ASCII that orders one character at a time and ASCII that does not (contractions: "ch" in
// Czech, "l" with a middle dot in Catalan; ignorable controls; digits read as numbers), with
// letter case, and what may follow an ASCII letter to change its order.
const Piece kPieces[] = {
    {"a", u"a"},
    {"A", u"A"},
    {"c", u"c"},
    {"C", u"C"},
    {"h", u"h"},
    {"H", u"H"},
    {"l", u"l"},
    {"L", u"L"},
    {"s", u"s"},
    {"z", u"z"},
    {"4", u"4"},
    {"9", u"9"},
    {"1", u"1"},
    {" ", u" "},
    {"-", u"-"},
    {"/", u"/"},
    {"\t", u"\t"},
    {"\x01", u"\x01"},
    {"\x7f", u"\x7f"},
    {"aa", u"aa"},
    {"\xc2\xb7", u"\u00b7"},
    {"\xcc\x88", u"\u0308"},
    {"\xc3\xa4", u"\u00e4"},
    {"\xc3\x9f", u"\u00df"},
};

// The order of UTF-8 lines, mostly ASCII, is the collator's own order of the same lines in
// UTF-16, in locales whose tailorings bind ASCII letters together, shift punctuation away, read
// digits as numbers or tell i from I. Long shared starts, the same or in other letter cases,
// send the comparison past whole words of bytes equal in the order.
TEST(LocaleCollator, utf8OrderIsTheCollatorsOrderForMostlyAsciiLines) {
    const std::string locales[] = {"de_DE",
                                   "",
                                   "cs_CZ",
                                   "ca_ES",
                                   "da_DK",
                                   "hr_HR",
                                   "es@collation=traditional",
                                   "th_TH",
                                   "en@colNumeric=yes",
                                   "en@colAlternate=shifted",
                                   "tr_TR"};
    std::mt19937 random(7);
    const auto line = [&](std::string& utf8, std::u16string& utf16) {
        if (random() % 3 == 0) {
            utf8 = "<a href=\"https://example.org/";
            utf16 = u"<a href=\"https://example.org/";
        }
        for (std::size_t n = random() % 7; n > 0; --n) {
            // Mostly ASCII, so that the ASCII order is what decides most comparisons.
            const Piece& piece =
                kPieces[random() % 8 == 0 ? random() % std::size(kPieces) : random() % 20];
            utf8 += piece.utf8;
            utf16 += piece.utf16;
        }
    };
    for (const std::string& locale : locales) {
        const LocaleCollator collator(locale);
        // A collator copied keeps its ranks.
        const LocaleCollator copy(collator);  // NOLINT(performance-unnecessary-copy-initialization)
        for (int i = 0; i < 100000; ++i) {
            std::string left8;
            std::string right8;
            std::u16string left16;
            std::u16string right16;
            line(left8, left16);
            if (random() % 2 == 0) {
                right8 = left8;
                right16 = left16;
                if (random() % 2 == 0) {
                    changeCaseOfSome(right8, right16, random);
                }
            }
            line(right8, right16);
            const int expected = sign(collator.compare(left16, right16));
            ASSERT_EQ(sign(collator.compareUtf8(left8, right8)), expected)
                << locale << ": " << ::testing::PrintToString(left8) << " against "
                << ::testing::PrintToString(right8);
            ASSERT_EQ(sign(copy.compareUtf8(right8, left8)), -expected) << locale;
        }
    }
}

// A tailoring that makes two characters other than one letter's two cases equal in the order:
// the table still orders as the collator does, a word at a time or not.
TEST(AsciiOrder, ordersAsTheCollatorWhereCharactersOtherThanCasesAreEqual) {
    UErrorCode status = U_ZERO_ERROR;
    const std::u16string rules = u"&a = x";
    UCollator* collator = ucol_openRules(reinterpret_cast<const UChar*>(rules.data()),
                                         static_cast<int32_t>(rules.size()), UCOL_DEFAULT,
                                         UCOL_SECONDARY, nullptr, &status);
    ASSERT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    const AsciiOrder order(collator);
    std::mt19937 random(11);
    const auto line = [&random] {
        std::string made;
        for (std::size_t n = random() % 20; n > 0; --n) {
            made += "axAX12"[random() % 6];
        }
        return made;
    };
    for (int i = 0; i < 100000; ++i) {
        const std::string left = line();
        const std::string right = line();
        const int ranked = order.compare(left, right);
        if (ranked == AsciiOrder::kUndecided) {
            continue;
        }
        status = U_ZERO_ERROR;
        const int expected =
            ucol_strcollUTF8(collator, left.data(), static_cast<int32_t>(left.size()), right.data(),
                             static_cast<int32_t>(right.size()), &status);
        ASSERT_EQ(ranked, expected) << left << " against " << right;
    }
    // Lines long enough for whole words, that differ only after them.
    EXPECT_EQ(order.compare("xxxxxxxxxxxxxxxx1", "aaaaaaaaAAAAAAAA2"), -1);
    EXPECT_EQ(order.compare("XxXxXxXxXxXxXxXx2", "aaaaaaaaAAAAAAAA1"), 1);
    ucol_close(collator);
}

}  // namespace
}  // namespace quorvel
