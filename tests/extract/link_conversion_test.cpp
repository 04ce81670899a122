// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "link_conversion.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>

#include "exceptions.h"
#include "one_based_rule.h"
#include "scan_fixture.h"

namespace quorvel {
namespace {

using namespace std::chrono_literals;
using testing::CommandTest;

TEST(ExtractAttrValue, findsTheKeyInAnyCaseAndCutsTheLineAfterIt) {
    struct Case {
        std::string_view key, line, value, lineAfter;
    };
    // The line is cut to begin at the value, just after the opening quote. This happens even when
    // the closing quote is missing and the value comes back empty. Without the key the line stays
    // as it was. The key is a plain piece of text, so HREF=" is also found inside data-href=".
    const Case cases[] = {
        {"HREF=\"", "<a href=\"http://x\">X</a>", "http://x", "http://x\">X</a>"},
        {"HREF=\"", "<A HrEf=\"Http://X\">", "Http://X", "Http://X\">"},
        {"HREF=\"", "<a href=\"\">x</a>", "", "\">x</a>"},
        {"HREF=\"", "<a href=\"http://x>X</a>", "", "http://x>X</a>"},  // no closing quote
        {"HREF=\"", "<a href='http://x'>", "", "<a href='http://x'>"},
        {"HREF=\"", "<a href = \"http://x\">", "", "<a href = \"http://x\">"},
        {"HREF=\"", "<a href=http://x>", "", "<a href=http://x>"},
        {"HREF=\"", "<a data-href=\"first\" href=\"second\">", "first", "first\" href=\"second\">"},
        {"ALT=\"", "<img src=\"i.png\" alt=\"Logo\">", "Logo", "Logo\">"},
        {"SRC=\"", "", "", ""},
    };
    for (const Case& c : cases) {
        // The call moves the start of the view it is given, so each case works on its own copy.
        std::string_view line = c.line;
        EXPECT_EQ(ExtractAttrValue(c.key, line), c.value) << c.line;
        EXPECT_EQ(line, c.lineAfter) << c.line;
    }
}

struct RecordCase {
    const char* name;
    std::string_view record;
    // No value means that the record gives no line at all, which differs from a line whose text
    // after the separator is empty.
    std::optional<std::string> linkLine;  // with the full edition's separator
};

// GoogleTest finds this function by the type of its argument and prints the name of the case in
// place of the bytes of the structure.
void PrintTo(const RecordCase& c, std::ostream* out) {
    *out << c.name;
}

class LinkLineCases : public ::testing::TestWithParam<RecordCase> {};

TEST_P(LinkLineCases, followsTheRecordRules) {
    EXPECT_EQ(linkLineFromRecord(GetParam().record, " , "), GetParam().linkLine);
}

const RecordCase kRecordCases[] = {
    {"textLink", "<a href=\"http://x.org/\">X</a><br>", "http://x.org/ , X"},
    {"capitalsKept", "<A HREF=\"HTTPS://X.ORG/Path\">T</a><br>", "HTTPS://X.ORG/Path , T"},
    {"textWrappedInAnotherElementIsEmpty", "<a href=\"http://x\"><b>Bold</b></a><br>",
     "http://x , "},
    {"imageWithAlt", "<a href=\"http://x\"><img src=\"i.png\" alt=\"Logo\"></a><br>",
     "http://x , Logo"},
    {"imageWithoutAltGivesSrc", "<a href=\"http://x\"><IMG SRC=\"i.png\"></a><br>",
     "http://x , i.png"},
    {"emptyAltAfterSrcGivesNothing", "<a href=\"http://x\"><img src=\"i.png\" alt=\"\"></a><br>",
     "http://x , "},
    {"emptyAltBeforeSrcGivesSrc", "<a href=\"http://x\"><img alt=\"\" src=\"i.png\"></a><br>",
     "http://x , i.png"},
    {"imgInTheAddressTakesTheImageBranch", "<a href=\"http://img.example/\">Pics</a><br>",
     "http://img.example/ , "},
    {"relativePathSkipped", "<a href=\"/path\">P</a><br>", std::nullopt},
    {"fragmentSkipped", "<a href=\"#top\">Top</a><br>", std::nullopt},
    {"mailSkipped", "<a href=\"mailto:a@b.org\">Mail</a><br>", std::nullopt},
    {"httpAnywhereInTheAddressCounts", "<a href=\"/go?to=hTtP\">Go</a><br>", "/go?to=hTtP , Go"},
    {"strayRecordSkipped", "/a><br>", std::nullopt},
    {"noHrefSkipped", "<a name=\"top\">Top</a><br>", std::nullopt},
    {"unclosedHrefQuoteSkipped", "<a href=\"http://x>X</a><br>", std::nullopt},
    {"singleQuotedHrefSkipped", "<a href='http://x'>X</a><br>", std::nullopt},
    {"notAnAnchorSkipped", "<link href=\"http://x\">t</link>", std::nullopt},
    {"anyTagStartingWithLowerAOrUpperACounts", "<abbr href=\"http://y\">t</a><br>", "http://y , t"},
    {"nbspInAnyCaseBecomesASpace", "<a href=\"http://x/&NBSP;a\">One&nbsp;two&Nbsp;</a><br>",
     "http://x/ a , One two "},
    {"nbspCanHideTheOpening", "<a&nbsp;href=\"http://x\">t</a><br>", "http://x , t"},
    {"noGreaterThanGivesEverythingBeforeTheFirstLessThan", "<a href=\"http://x\" title=y<b",
     "http://x , http://x\" title=y"},
    {"lessThanBeforeGreaterThanGivesNothing", "<a href=\"http://x\"<b>t</a><br>", "http://x , "},
    {"noLessThanGivesNothing", "<a href=\"http://x\">dangling", "http://x , "},
    {"commasAndQuotesAreNotEscaped", "<a href=\"http://x/a,b\">Say \"hi\", ok</a><br>",
     "http://x/a,b , Say \"hi\", ok"},
    {"bytesAboveAsciiPassThrough", "<a href=\"http://x\">caf\xc3\xa9 \xe9</a><br>",
     "http://x , caf\xc3\xa9 \xe9"},
};

// The name becomes part of the test's name, so each must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Records, LinkLineCases, ::testing::ValuesIn(kRecordCases),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(LinkLine, leanEditionSeparatorIsABareComma) {
    EXPECT_EQ(linkLineFromRecord("<a href=\"http://x\">X</a><br>", kLeanExtractEdition.separator),
              "http://x,X");
    // A link without text keeps its separator, so the line still has two fields.
    EXPECT_EQ(linkLineFromRecord("<a href=\"http://x\"></a><br>", kLeanExtractEdition.separator),
              "http://x,");
}

// The reference the link text is checked against below: the rule's search and cut, 1-based.
TEST(OneBasedRule, findIsOneBasedAndCaseSensitive) {
    struct Case {
        std::string_view text, pattern;
        std::size_t expected;
    };
    // Position 1 is the first byte and 0 means not found. An empty pattern is never found, even in
    // an empty text.
    const Case cases[] = {
        {"abc", "a", 1},    {"abc", "c", 3},       {"abcabc", "ca", 3}, {"abc", "A", 0},
        {"abc", "abcd", 0}, {"", "a", 0},          {"abc", "", 0},      {"", "", 0},
        {"a<a", "<a", 2},   {"x\x80y", "\x80", 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(testing::oneBasedFind(c.text, c.pattern), c.expected)
            << c.text << " / " << c.pattern;
    }
}

TEST(OneBasedRule, subTextClampsStartAndCount) {
    struct Case {
        // The numbers are signed because the callers subtract positions, which can give a start or
        // a count below zero.
        long long start, count;
        std::string_view expected;
    };
    // A start below 1 is moved to 1 without shortening the count, so -5 with 2 still gives "ab". A
    // count that runs past the end is cut there: 4 with 99 gives "de".
    const Case cases[] = {
        {1, 3, "abc"}, {2, 2, "bc"}, {0, 2, "ab"}, {-5, 2, "ab"}, {1, 0, ""},
        {1, -1, ""},   {5, 1, "e"},  {6, 1, ""},   {4, 99, "de"}, {99, 99, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(testing::oneBasedSubText("abcde", c.start, c.count), c.expected)
            << c.start << "," << c.count;
    }
    EXPECT_EQ(testing::oneBasedSubText("", 1, 1), "");
}

// A link without an image takes the rule's cut of what follows the href's key: from after the
// first ">" for as many bytes as lie between it and the first "<", in 1-based positions with 0
// for none. Random addresses and tails put the two in either order, inside the address or after
// it, or leave either out.
TEST(LinkLine, textIsTheRulesOneBasedCutOnRandomRecords) {
    // The seed is fixed and the numbers are reduced with a plain remainder, so each run tests the
    // same records. The standard library's distributions may differ between platforms.
    std::mt19937 random(20261217);
    const auto randomText = [&](std::string_view alphabet, std::size_t maxSize) {
        // The length runs from 0 to maxSize, both included, so an empty text also occurs.
        std::string text(random() % (maxSize + 1), ' ');
        for (char& c : text) {
            c = alphabet[random() % alphabet.size()];
        }
        return text;
    };
    for (int round = 0; round < 20000; ++round) {
        // The leading "http" keeps the record from being skipped. The alphabet has no quote that
        // could end the address early, and no letters that could form "img" or "&nbsp;", which
        // would change how the text is found.
        const std::string address = "http" + randomText("<> a/x", 6);
        const std::string afterKey = address + "\"" + randomText("<>\" a/x", 12);
        const std::string record = "<a href=\"" + afterKey;
        // The positions are made signed before they are subtracted, as an unsigned result below
        // zero would wrap to a huge count. In http">x< the ">" is at 6 and the "<" at 8, so one
        // byte is taken from 7, the "x". With no "<" the count is negative and the text is empty.
        const auto g = static_cast<long long>(testing::oneBasedFind(afterKey, ">"));
        const auto t = static_cast<long long>(testing::oneBasedFind(afterKey, "<"));
        const std::string expected =
            address + " , " + std::string(testing::oneBasedSubText(afterKey, g + 1, t - g - 1));
        // Stops at the first record that differs, so that one fault does not print thousands of
        // messages.
        ASSERT_EQ(linkLineFromRecord(record, " , "), expected) << record;
    }
}

class ConvertToCsv : public CommandTest {};

TEST_F(ConvertToCsv, replacesTheViewWithLinkLinesAndShowsTheCount) {
    // The second record is no anchor and the third has no http in its address, so two of the four
    // give a line. They stay in the order of the file.
    testing::writeBytes("urlsave.txt",
                        "<a href=\"http://b.org/\">B</a><br>\r\n"
                        "/a><br>\r\n"
                        "<a href=\"/local\">L</a><br>\r\n"
                        "<a href=\"https://a.org/\">A</a><br>\r\n");
    // This text differs from the file, so its absence afterwards shows that the view was replaced
    // and not added to.
    view.setViewText("records from the scan\r\n");
    convertToCsv(view, kFullExtractEdition, 0ms);
    EXPECT_EQ(view.text(), "http://b.org/ , B\r\nhttps://a.org/ , A\r\n");
    EXPECT_EQ(view.status, "Found 2 valid links.");
    EXPECT_EQ(view.statusUpdates, 3);  // two running counts, then the summary
    EXPECT_EQ(view.focusRequests, 1);
}

TEST_F(ConvertToCsv, readsTheWorkingFileNotTheEditedView) {
    testing::writeBytes("urlsave.txt", "<a href=\"http://x\">X</a><br>\r\n");
    convertToCsv(view, kLeanExtractEdition, 0ms);
    // The added line is in the view but not in the file, so the second conversion must drop it.
    // The result also shows that the links are not listed twice.
    view.appendLine("typed by the user");
    convertToCsv(view, kLeanExtractEdition, 0ms);
    EXPECT_EQ(view.text(), "http://x,X\r\n");
}

TEST_F(ConvertToCsv, emptyWorkingFileGivesAnEmptyViewAndACountOfZero) {
    testing::writeBytes("urlsave.txt", "");
    view.setViewText("something\r\n");
    convertToCsv(view, kFullExtractEdition, 0ms);
    // An empty working file is a valid result of zero links and clears the view, whereas a missing
    // one is an error and leaves the view alone.
    EXPECT_EQ(view.text(), "");
    EXPECT_EQ(view.status, "Found 0 valid links.");
    EXPECT_EQ(view.focusRequests, 1);
}

TEST_F(ConvertToCsv, missingWorkingFileLeavesTheViewStatusAndFocusAlone) {
    view.setViewText("the user's list, edits included\r\n");
    try {
        convertToCsv(view, kFullExtractEdition, 0ms);
        // FAIL returns from the test without throwing, so the handler below cannot hide it.
        FAIL() << "no error raised";
    } catch (const EFOpenError& error) {
        EXPECT_STREQ(error.what(), "Cannot open file urlsave.txt");
    }
    // The file has to be opened before the view is touched, or the user's edits would be lost with
    // nothing to replace them.
    EXPECT_EQ(view.text(), "the user's list, edits included\r\n");
    EXPECT_EQ(view.status, "earlier status");
    EXPECT_EQ(view.focusRequests, 0);
}

TEST_F(ConvertToCsv, waitsBeforeTheSummaryByDefault) {
    testing::writeBytes("urlsave.txt", "");
    // A steady clock is used because a change of the system time could make the wait look shorter
    // or longer.
    const auto start = std::chrono::steady_clock::now();
    convertToCsv(view, kFullExtractEdition);
    // Just the lower limit is checked, since a busy machine may take longer than the default wait.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);
    EXPECT_EQ(view.status, "Found 0 valid links.");
}

}  // namespace
}  // namespace quorvel
