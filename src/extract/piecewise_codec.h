// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A whole list to or from its encoding, in pieces that end at a line's end (no character of
// the encodings shown through a codec spans one), converted on every core.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "encoding_codec.h"
#include "line_breaks.h"
#include "view_bytes.h"

namespace quorvel {

// Told, on the thread that converted it, how many of the text's bytes a piece held.
using PieceConverted = std::function<void(std::size_t pieceBytes)>;

// The bytes as UTF-8, in pieces of about pieceBytes, only if every piece comes back exactly.
// stopPoint, when given, is called before each piece on the thread that converts it; what it
// throws ends the conversion on every thread and comes out here.
std::optional<std::vector<std::string>> decodeExactly(const EncodingCodec& codec,
                                                      std::string_view bytes,
                                                      std::size_t pieceBytes,
                                                      const std::function<void()>& stopPoint = {},
                                                      const PieceConverted& converted = {});

// Valid UTF-8 in the codec's encoding, or the first character it cannot store, with its line
// counted in the whole text. stopPoint and converted as for decodeExactly.
std::variant<std::string, EncodingCodec::Unstorable> encodeWhole(
    const EncodingCodec& codec, std::string_view utf8, std::size_t pieceBytes,
    const std::function<void()>& stopPoint = {}, const PieceConverted& converted = {});

// Valid UTF-8 in the codec's encoding, a piece of about pieceBytes at a time as asked for, the
// next piece encoded on a thread of its own meanwhile, so that the whole is never held. A
// character the encoding cannot store raises UnstorableCharacter, with its line counted in the
// whole text, when its piece is asked for. utf8 must stay as it is until the last piece.
ViewBytes::NextPiece encodeInPieces(const EncodingCodec& codec, std::string_view utf8,
                                    std::size_t pieceBytes);

}  // namespace quorvel
