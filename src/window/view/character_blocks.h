// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace quorvel {

// How many UTF-16 code units (as screen readers and input methods count characters) the view's
// UTF-8 text holds, block by block of a few kilobytes, so that a character offset is found
// from a byte position, and back, by a search of the blocks and a count within one, never by a
// count from the text's start.
//
// Counted as the text is loaded (away from the window's thread), then kept up to date from the
// edits the view is told of. A block starts at a character's start (or inside a run of bytes
// that start no character, which invalid UTF-8 may hold) and holds at most about twice
// kBlockBytes, however the text is made. Where an edit needs to count a stretch of the text, the
// document gives its bytes: ReadText, between two byte positions, valid until it is asked again.
class CharacterBlocks {
  public:
    static constexpr long kBlockBytes = 32L * 1024;
    using ReadText = std::function<std::string_view(long from, long to)>;

    // Text that follows what is counted so far; a piece may end inside a character.
    void append(std::string_view utf8);
    // Text just inserted at position (read holds it), and a stretch about to be removed.
    void inserted(long position, long length, const ReadText& read);
    void removing(long position, long length, const ReadText& read);

    long bytes() const;
    long units() const;
    // A block: where it starts (byte position, code-unit offset) and its length in bytes.
    struct Place {
        long position = 0;
        long offset = 0;
        long bytes = 0;
    };
    // The block that holds position, or offset (the last block, for the end).
    Place blockAtPosition(long position) const;
    Place blockAtOffset(long offset) const;

  private:
    struct Block {
        long bytes = 0;
        long units = 0;
    };
    struct Start {
        long position = 0;
        long offset = 0;
    };
    // Each block's start, and the text's end after them, as far as they are known.
    const std::vector<Start>& starts() const;
    Place place(std::size_t block) const;
    // The document's text between from and to, read a piece at a time.
    void appendRead(long from, long to, const ReadText& read);
    static constexpr long kReadBytes = 1 << 20;
    // The bytes of a character after its first.
    static constexpr long kLongestRest = 3;
    // The last block whose start's field is at most value (the first, if none).
    std::size_t lastStartingBy(long value, long Start::*field) const;
    void changedFrom(std::size_t block);
    // Of the blocks, the one whose start < position <= end (the first, for position 0).
    std::size_t blockEndingAt(long position) const;
    // Of the blocks, the one whose start <= position < end (the last, for the end).
    std::size_t blockHolding(long position) const;

    std::vector<Block> blocks_;
    mutable std::vector<Start> starts_{Start{}};
    mutable std::size_t knownStarts_ = 1;
};

}  // namespace quorvel
