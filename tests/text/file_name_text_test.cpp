// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "file_name_text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace quorvel {
namespace {

// Names are taken through a mapping between file-name bytes and UTF-16 that loses nothing: valid
// UTF-8 becomes its characters, and a byte 0xNN outside it becomes the lone surrogate U+DCNN.
// Chosen names pin the exact text in both directions, then exhaustive and random byte strings
// check only that the trip there and back restores them. The last test starts from text instead,
// with surrogates the forward direction does not produce.
TEST(FileNameText, readsUtf8AsItIsAndKeepsEveryOtherByte) {
    struct Case {
        const char* what;
        std::string bytes;
        std::u16string text;
    };
    const Case cases[] = {
        {"ASCII", "page.html", u"page.html"},
        {"UTF-8", "caf\xC3\xA9.html", u"caf\u00E9.html"},
        {"past U+FFFF", "\xF0\x9F\x93\x84.html", u"\U0001F4C4.html"},
        {"Latin-1", "caf\xE9.html", u"caf\xDCE9.html"},
        {"a sequence cut short", "a\xE2\x82", u"a\xDCE2\xDC82"},
        {"an overlong form", "\xC0\xAF", u"\xDCC0\xDCAF"},
        {"a surrogate in UTF-8", "\xED\xA0\x80", u"\xDCED\xDCA0\xDC80"},
        {"U+FFFD itself", "\xEF\xBF\xBD", u"\uFFFD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(fileNameToUtf16(c.bytes) == c.text);
        EXPECT_EQ(fileNameFromUtf16(c.text), c.bytes);
    }
}

// Two names that differ in their bytes never read the same: every byte string comes back whole.
TEST(FileNameText, everyByteStringComesBackWhole) {
    const auto roundTrips = [](const std::string& bytes) {
        return fileNameFromUtf16(fileNameToUtf16(bytes)) == bytes;
    };
    std::string bytes(2, '\0');
    for (int first = 0; first < 256; ++first) {
        for (int second = 0; second < 256; ++second) {
            bytes[0] = static_cast<char>(first);
            bytes[1] = static_cast<char>(second);
            ASSERT_TRUE(roundTrips(bytes)) << first << ' ' << second;
        }
    }
    // The fixed seed repeats the same names on each run; lengths start at 0, so the empty name is
    // covered too.
    std::mt19937 random(20261216);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> length(0, 12);
    for (int i = 0; i < 200000; ++i) {
        bytes.resize(static_cast<std::size_t>(length(random)));
        for (char& b : bytes) {
            // Mostly high bytes, where sequences are made and broken.
            b = static_cast<char>(byte(random) | (i % 2 == 0 ? 0x80 : 0));
        }
        ASSERT_TRUE(roundTrips(bytes));
    }
}

TEST(FileNameText, textNotMadeFromANameGivesReplacementCharactersForLoneSurrogates) {
    // The literals are split because a hex escape takes every hex digit after it, the letter b
    // included.
    EXPECT_EQ(fileNameFromUtf16(u"a\xD800"
                                u"b"),
              "a\xEF\xBF\xBD"
              "b");
    // U+DC41 would stand for byte 0x41, but that is ASCII and reads as itself, so this surrogate
    // is no escaped byte.
    EXPECT_EQ(fileNameFromUtf16(u"\xDC41"), "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace quorvel
