// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "text_ops.h"

#include "byte_search.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(TextOps, asciiUpperChangesOnlyAsciiLetters) {
    EXPECT_EQ(asciiUpper("azAZ09<>{}`@[~"), "AZAZ09<>{}`@[~");
    // Bytes above 127 stay, whatever the locale: UTF-8 "é" and Windows-1252 "é" alike.
    EXPECT_EQ(asciiUpper("caf\xc3\xa9 \xe9"), "CAF\xc3\xa9 \xe9");
    EXPECT_EQ(asciiUpper(std::string_view("a\0b", 3)), std::string("A\0B", 3));
}

TEST(TextOps, replaceAllIgnoreCaseIsOnePassOverNonOverlappingMatches) {
    struct Case {
        std::string_view text, pattern, replacement, expected;
    };
    const Case cases[] = {
        {"a&nbsp;b&NBSP;c&NbSp;", "&nbsp;", " ", "a b c "},
        {"&nbsp;&nbsp;", "&nbsp;", " ", "  "},
        // The replacement is not searched again: "&nbsp;nbsp;" becomes "&nbsp;" only once.
        {"&&nbsp;nbsp;", "&nbsp;", "&", "&&nbsp;"},
        {"aaa", "aa", "b", "ba"},
        {"no match", "&nbsp;", " ", "no match"},
        {"", "&nbsp;", " ", ""},
        {"&nbsp", "&nbsp;", " ", "&nbsp"},
    };
    for (const Case& c : cases) {
        std::string result = "earlier content";
        replaceAllIgnoreCaseInto(c.text, c.pattern, c.replacement, result);
        EXPECT_EQ(result, c.expected) << c.text;
    }
}

TEST(TextOps, decimalHasNoPaddingAndASignWhenNegative) {
    EXPECT_EQ(decimal(0), "0");
    EXPECT_EQ(decimal(7), "7");
    EXPECT_EQ(decimal(1234567), "1234567");
    EXPECT_EQ(decimal(-42), "-42");
}

TEST(TextOps, collapseSpacesLeavesOneSpaceOfEveryRun) {
    struct Case {
        std::string_view text, expected;
    };
    const Case cases[] = {
        {"a  b", "a b"},
        {"a     b   c", "a b c"},
        {"  lead", " lead"},
        {"trail   ", "trail "},
        {"    ", " "},
        {"one space", "one space"},
        {"tab\t\tstays", "tab\t\tstays"},
        {" \t  \t", " \t \t"},
        {"", ""},
    };
    for (const Case& c : cases) {
        std::string text(c.text);
        collapseSpaces(text);
        EXPECT_EQ(text, c.expected) << '"' << c.text << '"';
        EXPECT_EQ(findDoubleSpace(c.text) != npos, c.text != c.expected);
    }
}

}  // namespace
}  // namespace quorvel
