// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "line_list.h"

#include "line_file.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace quorvel {
namespace {

std::vector<std::string> linesOf(const LineList& list) {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < list.size(); ++i) {
        lines.emplace_back(list[i]);
    }
    return lines;
}

using Lines = std::vector<std::string>;

struct LoadCase {
    std::string text;
    Lines expected;
};

const LoadCase kLoadCases[] = {
    {"", {}},
    {"one", {"one"}},
    {"one\r\ntwo\r\n", {"one", "two"}},
    {"one\ntwo", {"one", "two"}},
    {"one\rtwo\r", {"one", "two"}},
    {"one\n\rtwo", {"one", "", "two"}},  // LF CR is two breaks
    {"one\r\n\r\ntwo", {"one", "", "two"}},
    {"\r\n", {""}},
    {"\n\n", {"", ""}},
    {"\r", {""}},
    {"a\r\r\nb", {"a", "", "b"}},
    {"tail\r\n\n", {"tail", ""}},
    {std::string("be\0fore\nafter", 13), {"be"}},  // the first NUL ends the text
    {std::string("\0abc", 4), {}},
    {std::string("x\n\0", 3), {"x"}},
    {"caf\xc3\xa9\n\xe9t\xe9\x81", {"caf\xc3\xa9", "\xe9t\xe9\x81"}},
    {"tab\there", {"tab\there"}},
    {"long line " + std::string(600, 'x') + "\r\nnext",
     {"long line " + std::string(600, 'x'), "next"}},
};

TEST(LineList, loadRuleSplitsAtCrLfAndCrLfPairs) {
    for (const LoadCase& c : kLoadCases) {
        EXPECT_EQ(linesOf(LineList(c.text)), c.expected) << ::testing::PrintToString(c.text);
    }
}

// A file is read in blocks; every block size must give the lines of the whole text, whether a
// CR LF, a line or a NUL falls across two blocks.
TEST(LineFile, loadRuleHoldsWhateverTheBlockSize) {
    testing::TempDir dir;
    const std::string path = dir.file("page.html");
    for (const LoadCase& c : kLoadCases) {
        testing::writeBytes(path, c.text);
        for (const std::size_t blockSize : {1u, 2u, 3u, 7u, 64u, 256u * 1024u}) {
            LineFile file(path, blockSize);
            Lines lines;
            file.forEachLine([&lines](std::string_view line) { lines.emplace_back(line); });
            EXPECT_EQ(lines, c.expected)
                << ::testing::PrintToString(c.text) << " in blocks of " << blockSize;
        }
    }
}

TEST(LineFile, agreesWithTheWholeTextOnRandomBreaksAndBlockSizes) {
    testing::TempDir dir;
    const std::string path = dir.file("page.html");
    std::mt19937 random(42);
    const std::string alphabet("\r\n\r\nab\0", 7);
    for (int round = 0; round < 2000; ++round) {
        std::string text(random() % 24, ' ');
        for (char& c : text) {
            c = alphabet[random() % alphabet.size()];
        }
        testing::writeBytes(path, text);
        const std::size_t blockSize = 1 + random() % 6;
        LineFile file(path, blockSize);
        Lines lines;
        file.forEachLine([&lines](std::string_view line) { lines.emplace_back(line); });
        ASSERT_EQ(lines, linesOf(LineList(text))) << ::testing::PrintToString(text);

        LineFile inPieces(path, blockSize);
        Lines joined;
        bool lineOpen = false;
        inPieces.forEachPiece([&](std::string_view piece, bool lineEnds) {
            if (!lineOpen) {
                joined.emplace_back();
            }
            joined.back().append(piece);
            lineOpen = !lineEnds;
        });
        EXPECT_FALSE(lineOpen);
        ASSERT_EQ(joined, lines) << ::testing::PrintToString(text);
    }
}

TEST(LineList, joinPutsCrLfAfterEveryLine) {
    EXPECT_EQ(LineList("").joined(), "");
    EXPECT_EQ(LineList("a\nb").joined(), "a\r\nb\r\n");
    EXPECT_EQ(LineList("a\n\rb\r").joined(), "a\r\n\r\nb\r\n");
    EXPECT_EQ(LineList("\r\n").joined(), "\r\n");
}

TEST(LineList, reorderKeepsEachLineWhole) {
    LineList list("first\nsecond\nthird");
    list.reorder({2, 0, 1});
    EXPECT_EQ(linesOf(list), (Lines{"third", "first", "second"}));
    EXPECT_EQ(list.joined(), "third\r\nfirst\r\nsecond\r\n");
}

TEST(LineList, shortTextSurvivesAMove) {
    // Lines are kept as offsets, so a text short enough to live inside the string object
    // still reads right after the list moves.
    LineList original("ab\ncd");
    const LineList moved = std::move(original);
    EXPECT_EQ(linesOf(moved), (Lines{"ab", "cd"}));
}

}  // namespace
}  // namespace quorvel
