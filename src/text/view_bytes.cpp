// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "view_bytes.h"

#include <stdexcept>
#include <utility>

namespace quorvel {

// Serves a text from a borrowed view, an owned string or a producer of pieces that can be run
// once. Gathering a produced text fills owned_, which from then on is used instead of the
// producer. Copies share the producer through next_, so reading one uses it up for the others.
ViewBytes ViewBytes::inPieces(std::size_t size, NextPiece next) {
    ViewBytes text({}, std::nullopt);
    text.piecesSize_ = size;
    text.next_ = std::make_shared<NextPiece>(std::move(next));
    return text;
}

std::size_t ViewBytes::size() const {
    // The size given beforehand answers here, as counting would use up the pieces.
    if (next_ && !owned_) {
        return piecesSize_;
    }
    return get().size();
}

std::string_view ViewBytes::get() const {
    if (next_ && !owned_) {
        std::string whole;
        whole.reserve(piecesSize_);
        forEachPiece([&whole](std::string_view piece) { whole += piece; });
        // Set only after the last piece, so forEachPiece does not call back into get() meanwhile.
        owned_ = std::move(whole);
    }
    return owned_ ? std::string_view(*owned_) : shared_;
}

void ViewBytes::forEachPiece(const std::function<void(std::string_view)>& take) const {
    if (!next_ || owned_) {
        take(get());
        return;
    }
    if (!*next_) {
        throw std::logic_error("a text in pieces is read once");
    }
    // Given up before the first piece is asked for: a second reading cannot start over.
    const NextPiece next = std::exchange(*next_, {});
    for (std::string piece = next(); !piece.empty(); piece = next()) {
        take(piece);
    }
}

}  // namespace quorvel
