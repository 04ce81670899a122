// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

// An ordered list of lines held as spans of one text, so that a long list costs one copy of its
// bytes plus a few bytes a line.
//
// Load rule: the breaks of line_breaks.h; a last line without a break is still a line, and a
// break at the very end adds no empty line. Join rule: every line followed by CR LF, the last
// one too.
class LineList {
  public:
    LineList() = default;
    explicit LineList(std::string text);

    std::size_t size() const { return spans_.size(); }
    std::string_view operator[](std::size_t index) const {
        return std::string_view(text_).substr(spans_[index].offset, spans_[index].length);
    }
    // The text the lines were split from, after the cut at the first NUL.
    std::string_view text() const { return text_; }

    // Puts the lines in the order given: order[i] is the old index of the new line i.
    void reorder(const std::vector<std::size_t>& order);

    std::string joined() const;

  private:
    struct Span {
        std::size_t offset;
        std::size_t length;
    };
    std::string text_;
    std::vector<Span> spans_;
};

}  // namespace quorvel
