// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Single-byte encodings of the Encoding Standard that ICU has no converter for, converted from
// the standard's own index: ASCII below 0x80, one code point per byte above.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvel {

class SingleByteTable {
  public:
    // The table of such an encoding (the standard's name); none for the others.
    static const SingleByteTable* of(std::string_view encoding);

    // The code points of bytes 0x80 to 0xFF (0 where a byte has none).
    explicit SingleByteTable(const std::array<char32_t, 128>& points);

    // The bytes as UTF-8; false at a byte that has no character.
    bool toUtf8(std::string_view bytes, std::string& utf8) const;
    // Valid UTF-8 as bytes; the offset in the UTF-8 of the first character that has no byte.
    std::optional<std::size_t> fromUtf8(std::string_view utf8, std::string& bytes) const;

  private:
    std::array<char32_t, 128> points_;
    // The code points above 0x7F with their bytes, in code point order.
    std::vector<std::pair<char32_t, unsigned char>> bytes_;
};

}  // namespace quorvel
