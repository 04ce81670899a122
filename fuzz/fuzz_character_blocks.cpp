// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The view's character counts under loads and edits made from the input (invalid UTF-8 and runs
// of bytes that start no character included, and runs long enough to fill blocks), against a
// count of the whole text from its start after each: the same totals, every block's start where
// the counts say, and no block much over twice the block size.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "character_blocks.h"
#include "fuzz_check.h"
#include "utf16_text.h"

namespace {

using quorvel::CharacterBlocks;
using quorvel::fuzzing::InputReader;

long unitsOf(std::string_view utf8) {
    return static_cast<long>(quorvel::utf16Length(utf8));
}

// Bytes to add: a few from the input, or one of them many times over.
std::string someBytes(InputReader& input) {
    if (input.choose(0, 1) == 1) {
        const auto byte = static_cast<char>(input.choose(0, 255));
        return std::string(input.chooseWide(1, 3 * 32 * 1024), byte);
    }
    return input.take(input.choose(0, 64));
}

// Edits fall where the view puts them: not inside a well-formed character's bytes. Here,
// simply not before a continuation byte that follows another byte of the text.
long somePosition(InputReader& input, const std::string& text) {
    // A place in the text, a fraction of it of 16 bits.
    auto position = input.chooseWide(0, 65535) * text.size() / 65535;
    while (position > 0 && position < text.size() &&
           (static_cast<unsigned char>(text[position]) & 0xC0) == 0x80) {
        --position;
    }
    return static_cast<long>(position);
}

void checkBlocks(const CharacterBlocks& blocks, const std::string& text) {
    QUORVEL_FUZZ_CHECK(blocks.bytes() == static_cast<long>(text.size()));
    QUORVEL_FUZZ_CHECK(blocks.units() == unitsOf(text));
    long units = 0;
    for (long position = 0; position < static_cast<long>(text.size());) {
        const CharacterBlocks::Place block = blocks.blockAtPosition(position);
        QUORVEL_FUZZ_CHECK(block.position == position);
        QUORVEL_FUZZ_CHECK(block.offset == units);
        QUORVEL_FUZZ_CHECK(block.bytes > 0 && block.bytes <= 2 * CharacterBlocks::kBlockBytes + 3);
        QUORVEL_FUZZ_CHECK(blocks.blockAtOffset(units).offset <= units);
        units += unitsOf(std::string_view(text).substr(static_cast<std::size_t>(position),
                                                       static_cast<std::size_t>(block.bytes)));
        position += block.bytes;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    InputReader input(data, size);
    std::string text;
    CharacterBlocks blocks;
    const CharacterBlocks::ReadText read = [&text](long from, long to) {
        return std::string_view(text).substr(static_cast<std::size_t>(from),
                                             static_cast<std::size_t>(to - from));
    };
    for (int edit = 0; edit < 32 && !input.empty(); ++edit) {
        switch (input.choose(0, 2)) {
            case 0: {
                const std::string added = someBytes(input);
                text += added;
                blocks.append(added);
                break;
            }
            case 1: {
                const long position = somePosition(input, text);
                const std::string added = someBytes(input);
                text.insert(static_cast<std::size_t>(position), added);
                blocks.inserted(position, static_cast<long>(added.size()), read);
                break;
            }
            default: {
                const long from = somePosition(input, text);
                const long to = std::max(from, somePosition(input, text));
                blocks.removing(from, to - from, read);
                text.erase(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
            }
        }
        checkBlocks(blocks, text);
    }
    return 0;
}
