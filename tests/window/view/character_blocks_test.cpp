// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "character_blocks.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

#include "utf16_text.h"

namespace quorvel {
namespace {

constexpr long kBlock = CharacterBlocks::kBlockBytes;

long unitsOf(std::string_view utf8) {
    return static_cast<long>(utf16Length(utf8));
}

bool isCharacterStart(const std::string& text, long position) {
    return position == long(text.size()) ||
           (static_cast<unsigned char>(text[std::size_t(position)]) & 0xC0) != 0x80;
}

// Text of one- to four-byte characters and line breaks, as a list holds.
std::string someText(std::mt19937& random, std::size_t bytes) {
    static const char* const kPieces[] = {
        "a", "Z", "\r\n", "\xC3\xA9", "\xE4\xB8\xAD", "\xF0\x9F\x98\x80", "https://example.org/"};
    std::string text;
    while (text.size() < bytes) {
        text += kPieces[random() % std::size(kPieces)];
    }
    return text;
}

// A character start at random in the text.
long somePosition(std::mt19937& random, const std::string& text) {
    long position = long(random() % (text.size() + 1));
    while (!isCharacterStart(text, position)) {
        --position;
    }
    return position;
}

// What the blocks say must be what counting the text from its start says, and no block may be
// so big that a count within it costs what a count from the start would.
void expectBlocksDescribe(const CharacterBlocks& blocks, const std::string& text,
                          std::mt19937& random) {
    ASSERT_EQ(blocks.bytes(), long(text.size()));
    ASSERT_EQ(blocks.units(), unitsOf(text));
    for (int i = 0; i < 8; ++i) {
        const long position = i == 0 ? long(text.size()) : somePosition(random, text);
        const CharacterBlocks::Place start = blocks.blockAtPosition(position);
        ASSERT_LE(start.position, position);
        ASSERT_LE(position - start.position, 2 * kBlock + 3) << "block too big";
        ASSERT_TRUE(isCharacterStart(text, start.position)) << start.position;
        ASSERT_EQ(start.offset,
                  unitsOf(std::string_view(text).substr(0, std::size_t(start.position))));

        const long offset = unitsOf(std::string_view(text).substr(0, std::size_t(position)));
        const CharacterBlocks::Place byOffset = blocks.blockAtOffset(offset);
        ASSERT_LE(byOffset.offset, offset);
        ASSERT_LE(byOffset.position, position);
        ASSERT_LE(offset - byOffset.offset, 2 * kBlock + 3) << "block too big";
        ASSERT_EQ(byOffset.offset,
                  unitsOf(std::string_view(text).substr(0, std::size_t(byOffset.position))));
    }
}

TEST(CharacterBlocks, loadedInPiecesCutAnywhereTheyCountTheWholeText) {
    std::mt19937 random(7);
    const std::string text = someText(random, 10 * kBlock);
    // Pieces of every size from one byte, so that some end inside a character.
    CharacterBlocks blocks;
    for (std::size_t at = 0, size = 1; at < text.size(); at += size, size = size * 3 + 1) {
        blocks.append(std::string_view(text).substr(at, size));
    }
    expectBlocksDescribe(blocks, text, random);
    EXPECT_EQ(CharacterBlocks().units(), 0);
    EXPECT_EQ(CharacterBlocks().blockAtOffset(5).position, 0);
}

// Invalid UTF-8, a long run of bytes that start no character, is cut into blocks by size as
// any text is, however it comes: loaded whole, a byte at a time, in pieces of other sizes, or
// pasted; and the blocks still count the whole text.
TEST(CharacterBlocks, aRunOfBytesThatStartNoCharacterIsCutBySize) {
    const std::string text = std::string(std::size_t(kBlock), 'a') + std::string(4u << 20, '\x80') +
                             "\xC3\xA9" + std::string(3 * std::size_t(kBlock), '\xBF');
    const auto expectBlocksOfBoundedSize = [&](const CharacterBlocks& blocks) {
        ASSERT_EQ(blocks.bytes(), long(text.size()));
        ASSERT_EQ(blocks.units(), unitsOf(text));
        for (long position = 0; position < long(text.size());) {
            const CharacterBlocks::Place block = blocks.blockAtPosition(position);
            ASSERT_EQ(block.position, position);
            ASSERT_GT(block.bytes, 0);
            ASSERT_LE(block.bytes, 2 * kBlock + 3) << "block at " << position;
            ASSERT_EQ(block.offset,
                      unitsOf(std::string_view(text).substr(0, std::size_t(position))));
            position += block.bytes;
        }
    };
    for (const std::size_t pieceBytes :
         {text.size(), std::size_t{1}, std::size_t{7}, std::size_t(kBlock) + 1}) {
        SCOPED_TRACE(pieceBytes);
        CharacterBlocks blocks;
        for (std::size_t at = 0; at < text.size(); at += pieceBytes) {
            blocks.append(std::string_view(text).substr(at, pieceBytes));
        }
        expectBlocksOfBoundedSize(blocks);
    }
    // Pasted into an empty list, and into the middle of one.
    const CharacterBlocks::ReadText read = [&text](long from, long to) {
        return std::string_view(text).substr(std::size_t(from), std::size_t(to - from));
    };
    CharacterBlocks pasted;
    pasted.inserted(0, long(text.size()), read);
    expectBlocksOfBoundedSize(pasted);
    CharacterBlocks intoTheMiddle;
    intoTheMiddle.append(std::string_view(text).substr(0, std::size_t(kBlock)));
    intoTheMiddle.append(std::string_view(text).substr(text.size() - 100));
    intoTheMiddle.inserted(kBlock, long(text.size()) - kBlock - 100, read);
    expectBlocksOfBoundedSize(intoTheMiddle);
}

TEST(CharacterBlocks, followEditsOfEverySizeAnywhere) {
    std::mt19937 random(11);
    std::string text = someText(random, 6 * kBlock);
    CharacterBlocks blocks;
    blocks.append(text);
    // The document's bytes, read as the view's widget gives them: before a removal, after an
    // insertion.
    const CharacterBlocks::ReadText read = [&text](long from, long to) {
        EXPECT_TRUE(isCharacterStart(text, from) && isCharacterStart(text, to));
        return std::string_view(text).substr(std::size_t(from), std::size_t(to - from));
    };
    // Typed characters, pastes within a block and of several, deletions within one and across
    // many, at the start, the end and anywhere.
    const std::size_t sizes[] = {1, 3, 200, std::size_t(kBlock), std::size_t(5 * kBlock / 2)};
    for (int edit = 0; edit < 400; ++edit) {
        SCOPED_TRACE(edit);
        const std::size_t size = sizes[random() % std::size(sizes)];
        const int where = int(random() % 4);
        long position = where == 0 ? 0 : somePosition(random, text);
        if (where == 1) {
            position = long(text.size());
        }
        if (random() % 2 == 0 || text.size() < 4 * std::size_t(kBlock)) {
            const std::string added = someText(random, size);
            text.insert(std::size_t(position), added);
            blocks.inserted(position, long(added.size()), read);
        } else {
            long end = std::min(long(text.size()), position + long(size));
            while (!isCharacterStart(text, end)) {
                ++end;
            }
            blocks.removing(position, end - position, read);
            text.erase(std::size_t(position), std::size_t(end - position));
        }
        expectBlocksDescribe(blocks, text, random);
    }
    // Everything removed, then typed again.
    blocks.removing(0, long(text.size()), read);
    text.clear();
    expectBlocksDescribe(blocks, text, random);
    text = "\xF0\x9F\x98\x80";
    blocks.inserted(0, long(text.size()), read);
    expectBlocksDescribe(blocks, text, random);
}

}  // namespace
}  // namespace quorvel
