// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Text in one of the Encoding Standard's encodings to UTF-8 and back, through ICU's converters or
// tables (byte_table.h, index_tables.h, gb18030_table.h), refusing whatever does not convert
// exactly: a byte sequence that is no character of the encoding, or a character the encoding
// cannot store. A text is shown in an encoding only when decoding it and encoding it again gives
// every byte back (roundTripUtf8): some Shift_JIS, GB18030 and Big5 sequences decode to a
// character that encodes to other bytes.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

struct UConverter;

namespace quorvel {

// Whether a list whose lines come from a page in this encoding is shown decoded through its
// codec: not UTF-8 and windows-1252, which the view tells from the bytes, nor UTF-16 (its pages
// are read as UTF-8). ISO-2022-JP is: it shifts between character sets, and may stay in JIS X
// 0201 Roman across a line break; a list is decoded in pieces each read as a text of its own, so
// one whose pieces do not each come back exactly is shown the usual way, and a list is encoded
// as one text, each piece in the set the one before it left (PieceByPieceEncoder).
bool decodedByCodec(std::string_view encoding);

class EncodingCodec {
  public:
    // None where ICU has no converter for the encoding (or it is not one of the standard's).
    static std::optional<EncodingCodec> open(std::string_view encoding);

    EncodingCodec(EncodingCodec&& other) noexcept;
    EncodingCodec& operator=(EncodingCodec&& other) noexcept;
    ~EncodingCodec();

    const std::string& encoding() const { return encoding_; }

    // The bytes as UTF-8; none where some byte sequence is no character of the encoding.
    std::optional<std::string> toUtf8(std::string_view bytes) const;

    // A character of the text that the encoding cannot store: the first, with its line (from 1)
    // and its place in the text's UTF-8.
    struct Unstorable {
        char32_t character = 0;
        std::size_t line = 0;
        std::size_t offset = 0;
    };
    // Valid UTF-8 in the encoding.
    std::variant<std::string, Unstorable> fromUtf8(std::string_view utf8) const;

    // The bytes as UTF-8, only where encoding that UTF-8 again gives exactly the bytes.
    std::optional<std::string> roundTripUtf8(std::string_view bytes) const;

    // Whether the encoding shifts between character sets (ISO-2022-JP): a text's bytes then
    // depend on the set what came before it left, and its end returns to the first set.
    bool shifts() const;

  private:
    friend class PieceByPieceEncoder;
    struct Converters;
    EncodingCodec(std::string encoding, std::unique_ptr<Converters> converters);

    std::string encoding_;
    std::unique_ptr<Converters> converters_;
};

// One text encoded a piece at a time as fromUtf8 encodes it whole: each piece in the set the
// one before it left the encoding in, and only the text's end returned to the first set, so that
// the pieces' bytes, then end()'s, are exactly the whole text's. Each piece is valid UTF-8 of whole
// characters. A piece with a character the encoding cannot store gives that character, counted
// in the piece (its character 0 where only with what came before it does it not convert), and
// ends the text. Works with converters of its own: the codec stays free.
class PieceByPieceEncoder {
  public:
    explicit PieceByPieceEncoder(const EncodingCodec& codec);
    PieceByPieceEncoder(const PieceByPieceEncoder&) = delete;
    PieceByPieceEncoder& operator=(const PieceByPieceEncoder&) = delete;
    ~PieceByPieceEncoder();

    std::variant<std::string, EncodingCodec::Unstorable> next(std::string_view utf8);
    // Whether the text so far left the encoding in its first set, so that what follows may be
    // encoded as a text of its own.
    bool inFirstSet() const { return inFirstSet_; }
    // The bytes that return the encoding to its first set (none where it is in it).
    std::string end();

  private:
    bool encodeShifting(std::string_view utf8, std::string& bytes);

    EncodingCodec codec_;
    UConverter* decoder_ = nullptr;  // reads back what the codec's converter writes
    bool inFirstSet_ = true;
};

}  // namespace quorvel
