// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "line_breaks.h"

#include <cstring>

#include "byte_search.h"

namespace quorvel {

// Finds where a line, a text or a piece ends, as offsets or views into the caller's text, copying
// nothing. findBreak looks one byte past a CR, so that CR LF counts once.
std::optional<LineBreak> findBreak(std::string_view text, std::size_t from) {
    const std::size_t at = findLineBreak(text, from);
    if (at == npos) {
        return std::nullopt;
    }
    const bool crLf = text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n';
    return LineBreak{at, crLf ? std::size_t{2} : std::size_t{1}};
}

std::string_view cutAtNul(std::string_view text) {
    const void* nul = std::memchr(text.data(), '\0', text.size());
    return nul == nullptr
               ? text
               : text.substr(0,
                             static_cast<std::size_t>(static_cast<const char*>(nul) - text.data()));
}

std::size_t pieceEnd(std::string_view text, std::size_t from, std::size_t pieceBytes) {
    if (from + pieceBytes >= text.size()) {
        return text.size();
    }
    const std::size_t lastBreak = text.rfind('\n', from + pieceBytes - 1);
    // rfind can reach back to a line feed before from; cutting there would end the piece at or
    // before its own start.
    if (lastBreak != std::string_view::npos && lastBreak >= from) {
        return lastBreak + 1;
    }
    // A line longer than the piece stays whole, so the piece outgrows pieceBytes: from 0 with
    // pieceBytes 4, "abcdef\ngh" ends at 7.
    const std::size_t next = text.find('\n', from + pieceBytes);
    return next == std::string_view::npos ? text.size() : next + 1;
}

}  // namespace quorvel
