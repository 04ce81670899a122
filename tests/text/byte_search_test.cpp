// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "byte_search.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "one_based_rule.h"
#include "text_ops.h"

namespace quorvel {
namespace {

// The searches work sixteen bytes at a time; random texts of every length up to a few blocks,
// from a small alphabet, put matches on and across every block edge. Each search must agree
// with the plain library search.
TEST(ByteSearch, agreesWithThePlainSearchOnRandomTexts) {
    std::mt19937 random(20261215);
    const std::string alphabet = "  aA<\r\nhH";
    for (int round = 0; round < 20000; ++round) {
        std::string text(random() % 70, ' ');
        for (char& c : text) {
            c = alphabet[random() % alphabet.size()];
        }
        const std::size_t from = text.empty() ? 0 : random() % (text.size() + 1);
        const std::string upper = asciiUpper(text);
        ASSERT_EQ(findDoubleSpace(text, from), text.find("  ", from)) << '"' << text << '"';
        ASSERT_EQ(findLineBreak(text, from), text.find_first_of("\r\n", from))
            << '"' << text << '"';
        for (const std::string_view pattern : {"A", "AH", "<A", "HA A"}) {
            ASSERT_EQ(findInAsciiUpper(text, pattern, from), upper.find(pattern, from))
                << '"' << text << "\" " << pattern;
        }
        std::string collapsed = text;
        collapseSpaces(collapsed);
        std::string reference = text;
        for (std::size_t at; (at = reference.find("  ")) != std::string::npos;) {
            reference.erase(at, 1);
        }
        ASSERT_EQ(collapsed, reference) << '"' << text << '"';
    }
}

TEST(ByteSearch, findInAsciiUpperMatchesTheUpperCasedText) {
    struct Case {
        std::string_view text, pattern;
        std::size_t expected;
    };
    const Case cases[] = {
        {"<a href=\"x\">", "HREF=\"", 3},
        {"<A HrEf=\"x\">", "HREF=\"", 3},
        {"href = \"x\"", "HREF=\"", npos},
        {"href='x'", "HREF=\"", npos},
        {"abc", "abc", npos},  // a lower-case pattern never occurs in upper-cased text
        {"imimg", "IMG", 2},
        {"", "IMG", npos},
        {"IM", "IMG", npos},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(findInAsciiUpper(c.text, c.pattern), c.expected) << c.text << " / " << c.pattern;
        EXPECT_EQ(findInAsciiUpper(c.text, c.pattern), asciiUpper(c.text).find(c.pattern));
    }
}

// The conversion's rule searches the upper-cased text 1-based, 0 for none; the program's search
// must give the same place counted from 0, npos for none, from any starting offset, for the
// keys the conversion looks for, lower-case and empty patterns, and slices of the text itself.
TEST(ByteSearch, findInAsciiUpperIsTheRulesSearchCountedFromZero) {
    std::mt19937 random(20261216);
    const std::string alphabet = "hrefHREF=\"<> aAiImMgG&nNbBsSpP;tT:/\x80\xe9\xc3";
    const std::string_view keys[] = {"",       "HREF=\"", "ALT=\"", "SRC=\"", "<A", "IMG",
                                     "&NBSP;", "HTTP",    "href",   "Img",    "A",  "\xe9"};
    const auto ruleSearch = [](std::string_view upper, std::string_view pattern, std::size_t from) {
        const std::size_t at = testing::oneBasedFind(upper.substr(from), pattern);
        return at == 0 ? npos : from + at - 1;
    };
    for (int round = 0; round < 20000; ++round) {
        std::string text(random() % 80, ' ');
        for (char& c : text) {
            c = alphabet[random() % alphabet.size()];
        }
        const std::string upper = asciiUpper(text);
        const std::size_t sliceAt = text.empty() ? 0 : random() % text.size();
        const std::size_t sliceSize = random() % 12;
        std::vector<std::string> patterns(std::begin(keys), std::end(keys));
        patterns.push_back(upper.substr(sliceAt, sliceSize));
        patterns.push_back(text.substr(sliceAt, sliceSize));
        for (const std::string& pattern : patterns) {
            ASSERT_EQ(findInAsciiUpper(text, pattern), ruleSearch(upper, pattern, 0))
                << '"' << text << "\" " << pattern;
            const std::size_t from = random() % (text.size() + 1);
            ASSERT_EQ(findInAsciiUpper(text, pattern, from), ruleSearch(upper, pattern, from))
                << '"' << text << "\" " << pattern << " from " << from;
        }
    }
}

}  // namespace
}  // namespace quorvel
