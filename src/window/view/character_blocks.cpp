// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "character_blocks.h"

#include <algorithm>
#include <iterator>

#include "utf16_text.h"

namespace quorvel {
namespace {

bool isContinuation(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

long unitsOf(std::string_view utf8) {
    return static_cast<long>(utf16Length(utf8));
}

}  // namespace

void CharacterBlocks::append(std::string_view utf8) {
    if (utf8.empty()) {
        return;
    }
    changedFrom(blocks_.empty() ? 0 : blocks_.size() - 1);
    while (!utf8.empty()) {
        if (blocks_.empty()) {
            blocks_.emplace_back();
        }
        std::size_t take = 0;
        if (blocks_.back().bytes < kBlockBytes) {
            take =
                std::min(utf8.size(), static_cast<std::size_t>(kBlockBytes - blocks_.back().bytes));
        } else {
            // A full block takes only the rest of the character it ends inside, which is at most
            // three bytes: a longer run of bytes that start no character (invalid UTF-8) is cut
            // by size too. The counts hold wherever a cut falls; a block may then start inside
            // such a run.
            const auto room = static_cast<std::size_t>(
                std::max(0L, kBlockBytes + kLongestRest - blocks_.back().bytes));
            while (take < std::min(utf8.size(), room) && isContinuation(utf8[take])) {
                ++take;
            }
            if (take == 0) {
                blocks_.emplace_back();
                continue;
            }
        }
        Block& last = blocks_.back();
        last.bytes += static_cast<long>(take);
        last.units += unitsOf(utf8.substr(0, take));
        utf8.remove_prefix(take);
    }
}

void CharacterBlocks::inserted(long position, long length, const ReadText& read) {
    if (length <= 0) {
        return;
    }
    if (blocks_.empty()) {
        appendRead(0, length, read);
        return;
    }
    const std::size_t at = blockEndingAt(position);
    const long start = starts()[at].position;
    Block& block = blocks_[at];
    if (block.bytes + length <= 2 * kBlockBytes) {
        block.bytes += length;
        block.units += unitsOf(read(position, position + length));
        changedFrom(at);
        return;
    }
    // Too big for one block: the block's part before the text, the text in blocks of its own,
    // and the block's part after it.
    const Block head{position - start, unitsOf(read(start, position))};
    const Block tail{block.bytes - head.bytes, block.units - head.units};
    CharacterBlocks middle;
    middle.appendRead(position, position + length, read);
    std::vector<Block> replacing;
    if (head.bytes > 0) {
        replacing.push_back(head);
    }
    replacing.insert(replacing.end(), middle.blocks_.begin(), middle.blocks_.end());
    if (tail.bytes > 0) {
        replacing.push_back(tail);
    }
    const auto place = blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(at));
    blocks_.insert(place, replacing.begin(), replacing.end());
    changedFrom(at);
}

void CharacterBlocks::removing(long position, long length, const ReadText& read) {
    if (length <= 0 || blocks_.empty()) {
        return;
    }
    const long end = position + length;
    const std::size_t first = blockHolding(position);
    const std::size_t last = blockHolding(end - 1);
    const long firstStart = starts()[first].position;
    const long lastEnd = starts()[last + 1].position;
    const auto firstPlace = blocks_.begin() + static_cast<std::ptrdiff_t>(first);
    if (first == last) {
        firstPlace->bytes -= length;
        firstPlace->units -= unitsOf(read(position, end));
        if (firstPlace->bytes <= 0) {
            blocks_.erase(firstPlace);
        }
    } else {
        // The blocks in between go whole; of the first and the last, what is kept is counted.
        std::vector<Block> kept;
        if (position > firstStart) {
            kept.push_back({position - firstStart, unitsOf(read(firstStart, position))});
        }
        if (lastEnd > end) {
            kept.push_back({lastEnd - end, unitsOf(read(end, lastEnd))});
        }
        const auto place =
            blocks_.erase(firstPlace, blocks_.begin() + static_cast<std::ptrdiff_t>(last + 1));
        blocks_.insert(place, kept.begin(), kept.end());
    }
    changedFrom(first);
}

void CharacterBlocks::appendRead(long from, long to, const ReadText& read) {
    for (long at = from; at < to; at += kReadBytes) {
        append(read(at, std::min(to, at + kReadBytes)));
    }
}

long CharacterBlocks::bytes() const {
    return starts().back().position;
}

long CharacterBlocks::units() const {
    return starts().back().offset;
}

CharacterBlocks::Place CharacterBlocks::blockAtPosition(long position) const {
    return place(blockHolding(position));
}

CharacterBlocks::Place CharacterBlocks::blockAtOffset(long offset) const {
    return place(lastStartingBy(offset, &Start::offset));
}

CharacterBlocks::Place CharacterBlocks::place(std::size_t block) const {
    if (blocks_.empty()) {
        return {};
    }
    const Start start = starts()[block];
    return {start.position, start.offset, blocks_[block].bytes};
}

const std::vector<CharacterBlocks::Start>& CharacterBlocks::starts() const {
    starts_.resize(blocks_.size() + 1);
    for (std::size_t i = knownStarts_; i < starts_.size(); ++i) {
        const Block& before = blocks_[i - 1];
        starts_[i] = {starts_[i - 1].position + before.bytes, starts_[i - 1].offset + before.units};
    }
    knownStarts_ = starts_.size();
    return starts_;
}

void CharacterBlocks::changedFrom(std::size_t block) {
    // A block's start depends only on the blocks before it.
    knownStarts_ = std::min(knownStarts_, block + 1);
}

std::size_t CharacterBlocks::blockEndingAt(long position) const {
    return position <= 0 ? 0 : blockHolding(position - 1);
}

std::size_t CharacterBlocks::blockHolding(long position) const {
    return lastStartingBy(position, &Start::position);
}

std::size_t CharacterBlocks::lastStartingBy(long value, long Start::*field) const {
    const std::vector<Start>& all = starts();
    // Of the starts, the text's end is not a block's.
    const auto after = std::upper_bound(
        all.begin(), all.end() - 1, value,
        [field](long wanted, const Start& start) { return wanted < start.*field; });
    return after == all.begin() ? 0 : static_cast<std::size_t>(std::prev(after) - all.begin());
}

}  // namespace quorvel
