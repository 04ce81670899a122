// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "byte_search.h"
#include "exceptions.h"

namespace quorvel {

// A line of a text in 8 bytes, for a sort that holds one for each of millions of lines: where it
// starts (in a text of up to 1 TB) and its length, except that a line of 16 MB or more leaves
// its length for the text's next line break to tell.
class PackedLine {
  public:
    // One to be given a line before use: tables are filled in pieces, by several threads.
    PackedLine() = default;
    // line lies in text, and ends where a line of text ends.
    PackedLine(std::string_view text, std::string_view line) {
        const auto offset = static_cast<std::uint64_t>(line.data() - text.data());
        if (offset >= kMaxOffset) {
            throw Exception("Cannot sort a list of more than 1 TB");
        }
        bits_ = offset << kLengthBits | std::min<std::uint64_t>(line.size(), kLongLine);
    }

    // Both take the text given to the constructor.
    const char* start(std::string_view text) const { return text.data() + (bits_ >> kLengthBits); }
    std::string_view in(std::string_view text) const {
        const std::size_t offset = bits_ >> kLengthBits;
        std::size_t length = bits_ & kLongLine;
        if (length == kLongLine) {
            const std::size_t end = findLineBreak(text, offset);
            length = (end == npos ? text.size() : end) - offset;
        }
        return text.substr(offset, length);
    }

  private:
    static constexpr int kLengthBits = 24;
    static constexpr std::uint64_t kLongLine = (std::uint64_t{1} << kLengthBits) - 1;
    static constexpr std::uint64_t kMaxOffset = std::uint64_t{1} << (64 - kLengthBits);

    std::uint64_t bits_;
};

}  // namespace quorvel
