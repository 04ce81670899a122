// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "utf16_text.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvel {
namespace {

// Little-endian units from a list of code units.
std::string units(std::initializer_list<char16_t> list) {
    std::string bytes;
    for (const char16_t unit : list) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

std::string swapped(std::string bytes) {
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        std::swap(bytes[i], bytes[i + 1]);
    }
    return bytes;
}

TEST(Utf16ToUtf8, decodesAsBrowsersDoWithUFFFDForEachBadUnit) {
    struct Case {
        const char* what;
        std::string littleEndian;
        std::string utf8;
    };
    const Case cases[] = {
        {"ASCII", units({u'<', u'a', u'>'}), "<a>"},
        {"two and three UTF-8 bytes", units({0x041D, 0x65E5}), "Н日"},
        {"a surrogate pair", units({0xD83D, 0xDE00}), "\xF0\x9F\x98\x80"},
        {"a lone high surrogate", units({u'a', 0xD83D, u'b'}),
         "a\xEF\xBF\xBD"
         "b"},
        {"a lone low surrogate", units({u'a', 0xDE00, u'b'}),
         "a\xEF\xBF\xBD"
         "b"},
        {"a high surrogate at the end", units({u'a', 0xD83D}), "a\xEF\xBF\xBD"},
        {"two high surrogates, then a low", units({0xD83D, 0xD83D, 0xDE00}),
         "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
        {"an odd byte at the end", units({u'a'}) + "b", "a\xEF\xBF\xBD"},
        {"nothing", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(utf16ToUtf8(c.littleEndian, false), c.utf8);
        const std::size_t whole = c.littleEndian.size() & ~std::size_t{1};
        EXPECT_EQ(
            utf16ToUtf8(swapped(c.littleEndian.substr(0, whole)) + c.littleEndian.substr(whole),
                        true),
            c.utf8);
    }
}

TEST(Utf16Length, countsWhatUtf16MakesOfEachCharacterAndAddsUpAcrossAnyCut) {
    // One, two, three and four UTF-8 bytes, in every place of an eight-byte word.
    const std::string characters = "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80";  // a é 中 😀
    const std::size_t charactersUnits = 1 + 1 + 1 + 2;
    for (std::size_t lead = 0; lead < 8; ++lead) {
        std::string text(lead, 'x');
        for (int i = 0; i < 5; ++i) {
            text += characters;
        }
        SCOPED_TRACE(lead);
        const std::size_t units = lead + 5 * charactersUnits;
        EXPECT_EQ(utf16Length(text), units);
        for (std::size_t cut = 0; cut <= text.size(); ++cut) {
            ASSERT_EQ(utf16Length(std::string_view(text).substr(0, cut)) +
                          utf16Length(std::string_view(text).substr(cut)),
                      units)
                << "cut at " << cut;
        }
    }
    EXPECT_EQ(utf16Length(""), 0U);
    // Long enough that counts kept per byte would overflow if never added up.
    std::string emoji;
    std::string accents;
    for (int i = 0; i < 4000; ++i) {
        emoji += "\xF0\x9F\x98\x80";
        accents += "\xC3\xA9";
    }
    EXPECT_EQ(utf16Length(emoji), 8000U);
    EXPECT_EQ(utf16Length(accents), 4000U);
}

TEST(Utf8LengthOfUnits, findsTheCharacterThatManyUnitsInAndAPairsStartForItsSecondUnit) {
    const std::string text = "a\xC3\xA9\xF0\x9F\x98\x80\xE4\xB8\xAD";  // a é 😀 中
    const std::size_t lengths[] = {0, 1, 3, 3, 7, 10, 10};             // for 0 to 6 units
    for (std::size_t units = 0; units < std::size(lengths); ++units) {
        EXPECT_EQ(utf8LengthOfUnits(text, units), lengths[units]) << units << " units";
    }
    EXPECT_EQ(utf8LengthOfUnits("", 3), 0U);
}

}  // namespace
}  // namespace quorvel
