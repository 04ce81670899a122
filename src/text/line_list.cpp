// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "line_list.h"

#include "line_breaks.h"

namespace quorvel {

// Keeps one text and addresses its lines by offset and length, so reordering moves spans and not
// characters; joined then writes the lines in their current order, whatever breaks they were
// loaded with.
LineList::LineList(std::string text) : text_(std::move(text)) {
    text_.resize(cutAtNul(text_).size());
    forEachLine(text_, [this](std::string_view line) {
        spans_.push_back({static_cast<std::size_t>(line.data() - text_.data()), line.size()});
    });
}

void LineList::reorder(const std::vector<std::size_t>& order) {
    std::vector<Span> reordered;
    reordered.reserve(order.size());
    // The indexes are not checked: each must be below size(). A line missing from order is
    // dropped, and one named twice appears twice.
    for (const std::size_t old : order) {
        reordered.push_back(spans_[old]);
    }
    spans_ = std::move(reordered);
}

std::string LineList::joined() const {
    std::size_t total = 0;
    for (const Span& span : spans_) {
        total += span.length + 2;
    }
    std::string result;
    result.reserve(total);
    for (std::size_t i = 0; i < spans_.size(); ++i) {
        result.append((*this)[i]);
        result.append("\r\n");
    }
    return result;
}

}  // namespace quorvel
