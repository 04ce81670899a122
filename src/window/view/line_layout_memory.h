// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <string_view>

#include "cut_lines.h"

namespace quorvel {

// The memory the widget takes to lay out and draw one line of lineBytes bytes of UTF-8. Scintilla
// lays a line out whole, however little of it shows: a copy of its bytes, a style byte and a
// position (a float) per byte, and Qt's text layout of each stretch it measures. Measured with
// 10 and 50 MB lines, offscreen: 6.0 bytes per byte of the line, in peak resident memory and in
// address space alike, besides a few MB for the paint itself.
std::size_t lineLayoutBytes(std::size_t lineBytes);

// The longest line, line end included, of a text given piece by piece, and what the lines longer
// than cutAt have beyond it, all told; a line ends with LF.
class LongestLine {
  public:
    explicit LongestLine(std::size_t cutAt = kLongestShownLine) : cutAt_(cutAt) {}
    void add(std::string_view piece);
    std::size_t bytes() const;
    std::size_t bytesBeyondCut() const;
    void reset() { *this = LongestLine(cutAt_); }

  private:
    void ended(std::size_t lineBytes);

    std::size_t cutAt_;
    std::size_t current_ = 0;  // of the line not yet ended
    std::size_t longest_ = 0;  // of the lines ended
    std::size_t beyond_ = 0;   // of the lines ended
};

LongestLine longestLine(std::string_view text);

}  // namespace quorvel
