/*
 * Checks how a text is cut into lines and put together again. Each test builds a LineList from a
 * text, and linesOf copies it out by index into plain strings that can be compared. Joining ends
 * each line with CR LF, whatever break it had before, while reordering and moving must leave the
 * text of each line as it was.
 */
#include "line_list.h"

#include <gtest/gtest.h>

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

TEST(LineList, loadRuleSplitsAtCrLfAndCrLfPairs) {
    struct Case {
        std::string text;
        Lines expected;
    };
    // A break ends a line and does not start another, so "\r\n" is one empty line and a last line
    // needs no break. In "a\r\r\nb" the first CR stands alone and the second pairs with the LF,
    // which gives "a", "" and "b".
    const Case cases[] = {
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
    };
    for (const Case& c : cases) {
        EXPECT_EQ(linesOf(LineList(c.text)), c.expected) << testing::PrintToString(c.text);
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
    // Each number is the old index of the line that goes in that place, so the leading 2 brings
    // "third" to the front.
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
