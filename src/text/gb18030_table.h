// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// gb18030 and GBK as browsers read them, from the Encoding Standard's own index of two-byte
// sequences and its ranges of four-byte ones, in place of ICU's GB18030 converter, which
// differs from them: ICU's is GB18030-2005, where 18 pairs (A6D9 to A6F3, FE59 to FEA0) are
// private-use characters that the standard's index, as GB18030-2022, gives as the vertical forms
// and ideographs they stand for, A3A0 is U+E5E5 where the standard reads U+3000, and the byte
// 0x80 is no character where GBK's own euro sign is one.
//
// A sequence is exact where the standard's encoder gives its character those bytes back: GBK's
// encoder stores the euro sign as 0x80, gb18030's as A2E3; the four-byte sequences GB18030-2005
// gave those vertical forms and ideographs still read as them, but are stored as the pairs. GBK's
// encoder has no four-byte sequences at all: there, as in gb18030, a character is stored as its
// four bytes, so that GBK pages with them come back byte for byte as they did through ICU.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

class Gb18030Table {
  public:
    // The table of "gb18030" or "GBK", made once; none for any other encoding.
    static const Gb18030Table* of(std::string_view encoding);

    // The bytes as UTF-8; false at a sequence that is no character.
    bool toUtf8(std::string_view bytes, std::string& utf8) const;
    // The bytes as UTF-8, only where each sequence's character is stored as that sequence again.
    bool roundTripUtf8(std::string_view bytes, std::string& utf8) const;
    // Valid UTF-8 as bytes, each character as the one sequence that decodes to it exactly; the
    // offset in the UTF-8 of the first character that has no such sequence.
    std::optional<std::size_t> fromUtf8(std::string_view utf8, std::string& bytes) const;

  private:
    static constexpr char32_t kNoCharacter = 0xFFFFFFFF;
    struct Entry {
        char32_t point = kNoCharacter;
        bool exact = false;
    };

    explicit Gb18030Table(bool gbk);
    template <bool kExactOnly>
    bool decode(std::string_view bytes, std::string& utf8) const;
    // The entry of the four-byte sequence the bytes start with (astral holds one past the
    // plane); none where they are not one.
    const Entry* fourByteAt(std::string_view bytes, Entry& astral) const;

    Entry euro_;                      // the byte 0x80
    std::vector<Entry> pairs_;        // by (lead - 0x81) << 8 | trail
    std::vector<Entry> fourByteBmp_;  // by pointer, up to the last in the Basic Multilingual Plane
    // For each code point of that plane, the sequence that stores it exactly, with its length
    // in the top bits: a byte, lead << 8 | trail, or a four-byte sequence's pointer; 0 for none.
    std::vector<std::uint32_t> stored_;
};

}  // namespace quorvel
