// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The line rule shared by every reader of lines: a line ends at CR, at LF, or at CR LF (one
// break); LF CR is two breaks. The text ends at its first NUL byte.

#include <cstddef>
#include <optional>
#include <string_view>

namespace quorvel {

struct LineBreak {
    std::size_t at;      // offset of the break
    std::size_t length;  // 1, or 2 for CR LF
};

// The first break at or after from. A CR that is the last byte comes back with length 1: text
// that arrives in blocks must check whether the next block starts with its LF.
std::optional<LineBreak> findBreak(std::string_view text, std::size_t from);

// The text up to its first NUL byte.
std::string_view cutAtNul(std::string_view text);

// Where the piece of about pieceBytes that starts at from ends: after a line feed, or at the
// text's end. No character of the encodings read here holds that byte, so pieces cut there can be
// judged or converted one by one.
std::size_t pieceEnd(std::string_view text, std::size_t from, std::size_t pieceBytes);

// Calls onLine with each line of text, in order, without its break: a last line without a break
// is still a line, and a break at the very end adds no empty line. text is taken as it is: cut it
// at its first NUL first where that applies.
template <typename OnLine>
void forEachLine(std::string_view text, OnLine onLine) {
    std::size_t lineStart = 0;
    while (const std::optional<LineBreak> found = findBreak(text, lineStart)) {
        onLine(text.substr(lineStart, found->at - lineStart));
        lineStart = found->at + found->length;
    }
    if (lineStart < text.size()) {
        onLine(text.substr(lineStart));
    }
}

}  // namespace quorvel
