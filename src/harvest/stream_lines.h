// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <functional>
#include <string_view>

namespace quorvel {

// Bytes that arrive in pieces of any size, cut into the pieces of their lines as a page read
// from a file is (line_breaks.h: a line ends at CR, LF or CR LF, the text at its first NUL): each
// line given as one piece or more, its last marked, never gathered whole. A CR LF split between
// two arrivals is one break.
class StreamLines {
  public:
    using OnPiece = std::function<void(std::string_view piece, bool lineEnds)>;
    explicit StreamLines(OnPiece onPiece) : onPiece_(std::move(onPiece)) {}

    void feed(std::string_view bytes);
    // The end of the text: a line still open ends here.
    void finish();
    // Whether the text has ended at a NUL: what comes after is no part of it.
    bool ended() const { return ended_; }

  private:
    OnPiece onPiece_;
    bool lineOpen_ = false;
    bool crAtEnd_ = false;
    bool ended_ = false;
};

}  // namespace quorvel
