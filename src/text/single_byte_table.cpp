// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "single_byte_table.h"

#include <unicode/ucnv.h>

#include <algorithm>

#include "text_codec.h"

namespace quorvel {
namespace {

// Bytes 0x80 to 0xFF of ISO-8859-16 (below them, ASCII).
constexpr std::array<char32_t, 128> kIso8859_16 = {
#include "iso_8859_16.inc"
};

// What one byte decodes to through the converter: one code point, or none.
std::optional<char32_t> decodedByte(UConverter* converter, char byte) {
    ucnv_reset(converter);
    std::array<UChar, 4> units{};
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length =
        ucnv_toUChars(converter, units.data(), int32_t(units.size()), &byte, 1, &status);
    // Four units leave room to see a result that is too long: a byte that decodes to three or more
    // units counts as having no character, since a table entry holds one code point.
    if (U_FAILURE(status) || length < 1 || length > 2) {
        return std::nullopt;
    }
    if (length == 1) {
        // A lone surrogate is not a character, so it counts as none.
        return units[0] >= 0xD800 && units[0] < 0xE000 ? std::nullopt
                                                       : std::optional<char32_t>(units[0]);
    }
    if (units[0] < 0xD800 || units[0] >= 0xDC00 || units[1] < 0xDC00 || units[1] >= 0xE000) {
        return std::nullopt;
    }
    // The units 0xD83D 0xDE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    return 0x10000 + ((char32_t(units[0]) - 0xD800) << 10) + (char32_t(units[1]) - 0xDC00);
}

// Whether the converter stores the code point as exactly that byte.
bool storedAs(UConverter* converter, char32_t point, char byte) {
    ucnv_reset(converter);
    std::array<UChar, 2> units{};
    int32_t count = 1;
    if (point >= 0x10000) {
        // The reverse of the sum in decodedByte: 0x1F600 less 0x10000 is 0xF600, whose top bits
        // 0x3D give 0xD83D and low ten bits 0x200 give 0xDE00.
        units[0] = static_cast<UChar>(0xD800 + ((point - 0x10000) >> 10));
        units[1] = static_cast<UChar>(0xDC00 + ((point - 0x10000) & 0x3FF));
        count = 2;
    } else {
        units[0] = static_cast<UChar>(point);
    }
    std::array<char, 8> out{};
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length =
        ucnv_fromUChars(converter, out.data(), int32_t(out.size()), units.data(), count, &status);
    // Comparing the byte matters where several bytes decode to one character: only the byte the
    // converter writes for it counts as exact.
    return U_SUCCESS(status) != 0 && length == 1 && out[0] == byte;
}

}  // namespace

SingleByteTable::SingleByteTable() {
    // Zero would be a real character, U+0000, so bytes never set need a value outside Unicode.
    points_.fill(kNoCharacter);
}

void SingleByteTable::set(unsigned char byte, char32_t point, bool exact) {
    points_[byte] = point;
    exact_[byte] = exact;
}

// Call once, after the last set: it appends without clearing, and byteOf's binary search needs the
// sorted order.
void SingleByteTable::index() {
    for (std::size_t byte = 0; byte < points_.size(); ++byte) {
        if (exact_[byte]) {
            bytes_.emplace_back(points_[byte], static_cast<unsigned char>(byte));
        }
    }
    std::sort(bytes_.begin(), bytes_.end());
}

const SingleByteTable* SingleByteTable::of(std::string_view encoding) {
    // Built at the first call and kept until the program ends, so the pointer handed out stays
    // valid.
    static const SingleByteTable iso8859_16 = [] {
        SingleByteTable table;
        for (unsigned byte = 0; byte < 0x80; ++byte) {
            table.set(static_cast<unsigned char>(byte), byte, true);
        }
        for (std::size_t i = 0; i < kIso8859_16.size(); ++i) {
            // A zero in the index marks a byte without a character; it keeps kNoCharacter.
            if (kIso8859_16[i] != 0) {
                table.set(static_cast<unsigned char>(0x80 + i), kIso8859_16[i], true);
            }
        }
        table.index();
        return table;
    }();
    return encoding == "ISO-8859-16" ? &iso8859_16 : nullptr;
}

std::optional<SingleByteTable> SingleByteTable::ofConverter(UConverter* converter) {
    if (ucnv_getType(converter) != UCNV_SBCS && ucnv_getType(converter) != UCNV_LATIN_1) {
        return std::nullopt;
    }
    SingleByteTable table;
    for (unsigned byte = 0; byte < 256; ++byte) {
        const char c = static_cast<char>(byte);
        if (const std::optional<char32_t> point = decodedByte(converter, c)) {
            // A byte that decodes but is not stored back as itself still works in toUtf8, but
            // index leaves it out, so fromUtf8 never writes it.
            table.set(static_cast<unsigned char>(byte), *point, storedAs(converter, *point, c));
        }
    }
    table.index();
    ucnv_reset(converter);
    return table;
}

bool SingleByteTable::toUtf8(std::string_view bytes, std::string& utf8) const {
    utf8.clear();
    // A first estimate, 150 bytes for 100; the string grows by itself where characters take more.
    utf8.reserve(bytes.size() + bytes.size() / 2);
    for (const char c : bytes) {
        const char32_t point = points_[static_cast<unsigned char>(c)];
        if (point == kNoCharacter) {
            // The text converted before this byte stays in utf8.
            return false;
        }
        if (point < 0x80) {
            utf8 += static_cast<char>(point);
        } else {
            appendUtf8(point, utf8);
        }
    }
    return true;
}

bool SingleByteTable::roundTripUtf8(std::string_view bytes, std::string& utf8) const {
    // Checked before anything is written, so a refused text leaves utf8 as it was. Once all bytes
    // are exact, each has a character and toUtf8 succeeds.
    for (const char c : bytes) {
        if (!exact_[static_cast<unsigned char>(c)]) {
            return false;
        }
    }
    return toUtf8(bytes, utf8);
}

// No value means success. On failure, bytes holds the characters before the returned offset.
std::optional<std::size_t> SingleByteTable::fromUtf8(std::string_view utf8,
                                                     std::string& bytes) const {
    bytes.clear();
    bytes.reserve(utf8.size());
    for (std::size_t at = 0; at < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[at]);
        // A byte below 0x80 that the encoding gives another character fails this test and takes
        // the search below.
        if (lead < 0x80 && exact_[lead] && points_[lead] == lead) {
            bytes += static_cast<char>(lead);  // ASCII as itself, where the encoding has it so
            ++at;
            continue;
        }
        std::size_t length = 1;
        // codePointAt sets length here, which moves at to the next character.
        const std::optional<unsigned char> byte = byteOf(codePointAt(utf8, at, length));
        if (!byte) {
            return at;
        }
        bytes += static_cast<char>(*byte);
        at += length;
    }
    return std::nullopt;
}

char32_t SingleByteTable::codePointAt(std::string_view utf8, std::size_t at, std::size_t& length) {
    const auto lead = static_cast<unsigned char>(utf8[at]);
    if (lead < 0x80) {
        length = 1;
        return lead;
    }
    // The lead byte alone decides the length; nothing is validated. For E2 82 AC it is 3, and the
    // bits 0x2, 0x02 and 0x2C join to 0x20AC. The bound in the loop keeps reads inside the text.
    length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    char32_t point = lead & (length == 2 ? 0x1Fu : length == 3 ? 0x0Fu : 0x07u);
    for (std::size_t i = 1; i < length && at + i < utf8.size(); ++i) {
        point = (point << 6) | (static_cast<unsigned char>(utf8[at + i]) & 0x3Fu);
    }
    return point;
}

std::optional<unsigned char> SingleByteTable::byteOf(char32_t point) const {
    const auto found = std::lower_bound(
        bytes_.begin(), bytes_.end(), point,
        [](const std::pair<char32_t, unsigned char>& row, char32_t p) { return row.first < p; });
    // lower_bound stops at the first row not below point, which may belong to a higher character,
    // hence the comparison.
    if (found == bytes_.end() || found->first != point) {
        return std::nullopt;
    }
    return found->second;
}

}  // namespace quorvel
