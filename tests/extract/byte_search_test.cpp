// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "byte_search.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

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
        const std::string upper = ansiUpper(text);
        ASSERT_EQ(findDoubleSpace(text, from), text.find("  ", from)) << '"' << text << '"';
        ASSERT_EQ(findLineBreak(text, from), text.find_first_of("\r\n", from))
            << '"' << text << '"';
        for (const std::string_view pattern : {"A", "AH", "<A", "HA A"}) {
            ASSERT_EQ(findUpperPattern(text, pattern, from), upper.find(pattern, from))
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

}  // namespace
}  // namespace quorvel
