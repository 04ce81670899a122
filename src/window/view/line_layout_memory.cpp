// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "line_layout_memory.h"

#include <algorithm>

namespace quorvel {
namespace {

constexpr std::size_t kLayoutBytesPerByte = 6;
// The paint's own needs beside the line: its surfaces, the measured stretches, the allocator's
// rounding of the line's arrays.
constexpr std::size_t kPaintBytes = 16 << 20;

}  // namespace

std::size_t lineLayoutBytes(std::size_t lineBytes) {
    return lineBytes * kLayoutBytesPerByte + kPaintBytes;
}

void LongestLine::add(std::string_view piece) {
    std::size_t at = 0;
    while (at < piece.size()) {
        const std::size_t lineEnd = piece.find('\n', at);
        if (lineEnd == std::string_view::npos) {
            current_ += piece.size() - at;
            return;
        }
        ended(current_ + (lineEnd + 1 - at));
        current_ = 0;
        at = lineEnd + 1;
    }
}

void LongestLine::ended(std::size_t lineBytes) {
    longest_ = std::max(longest_, lineBytes);
    beyond_ += lineBytes > cutAt_ ? lineBytes - cutAt_ : 0;
}

std::size_t LongestLine::bytesBeyondCut() const {
    return beyond_ + (current_ > cutAt_ ? current_ - cutAt_ : 0);
}

std::size_t LongestLine::bytes() const {
    return std::max(longest_, current_);
}

LongestLine longestLine(std::string_view text) {
    LongestLine longest;
    longest.add(text);
    return longest;
}

}  // namespace quorvel
