// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A list converted in pieces, in every encoding the view shows a list decoded from (single-byte,
// multi-byte, and ISO-2022-JP, which shifts between sets), against the same text converted
// whole: pieces decoded only where the whole decodes, to the same text; pieces encoded, in turn
// or on every core, to exactly the whole text's bytes, or refused at the same character and line.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "encoding_codec.h"
#include "exceptions.h"
#include "fuzz_check.h"
#include "piecewise_codec.h"
#include "text_codec.h"

namespace {

using quorvel::EncodingCodec;

constexpr const char* kEncodings[] = {
    "ISO-2022-JP",    "Shift_JIS",    "EUC-JP",       "gb18030",      "GBK",
    "Big5",           "EUC-KR",       "windows-1250", "windows-1251", "windows-1253",
    "windows-1254",   "windows-1255", "windows-1256", "windows-1257", "windows-1258",
    "windows-874",    "ISO-8859-2",   "ISO-8859-5",   "ISO-8859-7",   "ISO-8859-8",
    "ISO-8859-16",    "KOI8-R",       "KOI8-U",       "IBM866",       "macintosh",
    "x-mac-cyrillic",
};

std::string joined(const std::vector<std::string>& pieces) {
    std::string whole;
    for (const std::string& piece : pieces) {
        whole += piece;
    }
    return whole;
}

void checkDecoding(const EncodingCodec& codec, std::string_view bytes, std::size_t pieceBytes) {
    const auto pieces = quorvel::decodeExactly(codec, bytes, pieceBytes);
    if (!pieces) {
        return;  // a set may span two pieces: then the list is shown the usual way
    }
    const auto whole = codec.roundTripUtf8(bytes);
    QUORVEL_FUZZ_CHECK(whole.has_value());
    QUORVEL_FUZZ_CHECK(joined(*pieces) == *whole);
}

void checkEncoding(const EncodingCodec& codec, std::string_view utf8, std::size_t pieceBytes) {
    const auto whole = codec.fromUtf8(utf8);
    const auto onEveryCore = quorvel::encodeWhole(codec, utf8, pieceBytes);
    std::string inTurn;
    const quorvel::ViewBytes::NextPiece next = quorvel::encodeInPieces(codec, utf8, pieceBytes);
    bool refused = false;
    std::size_t refusedLine = 0;
    try {
        for (std::string piece = next(); !piece.empty(); piece = next()) {
            inTurn += piece;
        }
    } catch (const quorvel::UnstorableCharacter& unstorable) {
        refused = true;
        refusedLine = unstorable.line();
    }
    if (const auto* bytes = std::get_if<std::string>(&whole)) {
        QUORVEL_FUZZ_CHECK(codec.toUtf8(*bytes).value_or("(none)") == utf8);
        QUORVEL_FUZZ_CHECK(std::holds_alternative<std::string>(onEveryCore));
        QUORVEL_FUZZ_CHECK(std::get<std::string>(onEveryCore) == *bytes);
        QUORVEL_FUZZ_CHECK(!refused);
        QUORVEL_FUZZ_CHECK(inTurn == *bytes);
        return;
    }
    const auto& unstorable = std::get<EncodingCodec::Unstorable>(whole);
    const auto* inPieces = std::get_if<EncodingCodec::Unstorable>(&onEveryCore);
    QUORVEL_FUZZ_CHECK(inPieces != nullptr);
    QUORVEL_FUZZ_CHECK(refused);
    if (unstorable.character != 0 && inPieces->character != 0) {
        QUORVEL_FUZZ_CHECK(inPieces->character == unstorable.character);
        QUORVEL_FUZZ_CHECK(inPieces->line == unstorable.line);
        QUORVEL_FUZZ_CHECK(refusedLine == unstorable.line);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    quorvel::fuzzing::InputReader input(data, size);
    const char* encoding = kEncodings[input.choose(0, std::size(kEncodings) - 1)];
    const std::size_t pieceBytes = input.choose(1, 80);
    const bool asText = input.choose(0, 1) == 1;
    const quorvel::fuzzing::HeapBytes bytes(input.rest());
    const auto codec = EncodingCodec::open(encoding);
    QUORVEL_FUZZ_CHECK(codec.has_value());
    if (!asText) {
        checkDecoding(*codec, bytes.view(), pieceBytes);
    }
    // Text to store: the bytes read in the encoding, where they are some of its text, else as
    // UTF-8, where they are that.
    std::string utf8;
    if (const auto decoded = codec->toUtf8(bytes.view()); decoded && !asText) {
        utf8 = *decoded;
    } else if (quorvel::isValidUtf8(bytes.view())) {
        utf8 = bytes.view();
    } else {
        return 0;
    }
    checkEncoding(*codec, utf8, pieceBytes);
    return 0;
}
