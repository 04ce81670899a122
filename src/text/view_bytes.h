// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

// A view's whole text as bytes: either the view's own buffer, shared, or a copy the view had to
// make (in another encoding, say), or a text the view makes piece by piece as it is read, so
// that a big one is never held whole beside the view's own. A shared text, and one in pieces,
// is valid until the view changes.
class ViewBytes {
  public:
    // The next piece of a text in pieces; an empty one ends it.
    using NextPiece = std::function<std::string()>;

    static ViewBytes shared(std::string_view bytes) { return ViewBytes(bytes, std::nullopt); }
    static ViewBytes owned(std::string bytes) { return ViewBytes({}, std::move(bytes)); }
    // A text of size bytes in all, given by next.
    static ViewBytes inPieces(std::size_t size, NextPiece next);

    std::size_t size() const;
    // The whole text: one in pieces is gathered whole the first time.
    std::string_view get() const;
    // Gives take the text's pieces in order, each valid until the next; a text not in pieces is
    // one piece. Once only, for a text in pieces that get() has not gathered.
    void forEachPiece(const std::function<void(std::string_view)>& take) const;

  private:
    ViewBytes(std::string_view shared, std::optional<std::string> owned)
        : shared_(shared), owned_(std::move(owned)) {}

    std::string_view shared_;
    // mutable: a text in pieces is gathered here when asked for whole.
    mutable std::optional<std::string> owned_;
    std::size_t piecesSize_ = 0;
    std::shared_ptr<NextPiece> next_;
};

}  // namespace quorvel
