// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "stream_lines.h"

#include <optional>

#include "line_breaks.h"

namespace quorvel {

void StreamLines::feed(std::string_view bytes) {
    if (ended_) {
        return;
    }
    const std::string_view text = cutAtNul(bytes);
    ended_ = text.size() < bytes.size();
    std::size_t from = 0;
    if (crAtEnd_ && !text.empty() && text[0] == '\n') {
        from = 1;  // the LF of a CR LF split between two arrivals
    }
    if (!text.empty()) {
        crAtEnd_ = false;
    }
    while (const std::optional<LineBreak> found = findBreak(text, from)) {
        onPiece_(text.substr(from, found->at - from), true);
        lineOpen_ = false;
        from = found->at + found->length;
        crAtEnd_ = found->length == 1 && text[found->at] == '\r' && from == text.size();
    }
    if (from < text.size()) {
        onPiece_(text.substr(from), false);
        lineOpen_ = true;
    }
}

void StreamLines::finish() {
    if (lineOpen_) {
        onPiece_(std::string_view(), true);
        lineOpen_ = false;
    }
}

}  // namespace quorvel
