// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Single-byte encodings as a table of what each byte decodes to: ISO-8859-16 from the Encoding
// Standard's own index (ICU has no converter for it), and each single-byte ICU converter, read
// byte by byte once when it is opened. A single-byte encoding has no state, so a text converts
// byte by byte: a table lookup in place of ICU's conversion there and back, which a list in
// windows-1251 would otherwise pay three times on every load.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct UConverter;

namespace quorvel {

class SingleByteTable {
  public:
    // The table of an encoding ICU has no converter for (the standard's name); none for others.
    static const SingleByteTable* of(std::string_view encoding);
    // The table of a single-byte ICU converter; none for any other kind.
    static std::optional<SingleByteTable> ofConverter(UConverter* converter);

    // The bytes as UTF-8; false at a byte that has no character.
    bool toUtf8(std::string_view bytes, std::string& utf8) const;
    // The bytes as UTF-8, only where every byte's character is stored as that byte again.
    bool roundTripUtf8(std::string_view bytes, std::string& utf8) const;
    // Valid UTF-8 as bytes, each character as the one byte that decodes to it; the offset in the
    // UTF-8 of the first character that has no such byte.
    std::optional<std::size_t> fromUtf8(std::string_view utf8, std::string& bytes) const;

  private:
    static constexpr char32_t kNoCharacter = 0xFFFFFFFF;
    SingleByteTable();
    // Sets what the byte decodes to, and whether that character is stored as this byte.
    void set(unsigned char byte, char32_t point, bool exact);
    void index();
    // The code point of the valid UTF-8 sequence at, and its length.
    static char32_t codePointAt(std::string_view utf8, std::size_t at, std::size_t& length);
    // The one byte that stores the code point exactly, if any.
    std::optional<unsigned char> byteOf(char32_t point) const;

    std::array<char32_t, 256> points_{};
    std::array<bool, 256> exact_{};
    // The characters stored exactly, with their bytes, in code point order.
    std::vector<std::pair<char32_t, unsigned char>> bytes_;
};

}  // namespace quorvel
