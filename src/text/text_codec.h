// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// How the program's bytes become readable text: UTF-8 when the bytes are valid UTF-8, otherwise
// Windows-1252, whose five unassigned bytes are kept as the C1 controls of the same code.
// Decoding and encoding back with the same encoding gives the bytes back unchanged.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace quorvel {

enum class ByteEncoding { Utf8, Windows1252 };

bool isValidUtf8(std::string_view bytes);
ByteEncoding detectEncoding(std::string_view bytes);

// Appends the UTF-16 form of bytes to out. As Utf8, each byte that does not begin a well-formed
// sequence becomes U+FFFD, so bytes nobody has checked decode safely: the view's edited text
// comes to utf8ToWindows1252 that way.
void decodeAppend(std::string_view bytes, ByteEncoding encoding, std::u16string& out);

// As decodeAppend's Utf8, but each such byte b becomes the lone surrogate U+DC00 + b instead, which
// no UTF-8 gives: the bytes can be had back whole (a file's name, which need not be UTF-8).
void decodeUtf8KeepingBytes(std::string_view bytes, std::u16string& out);

// Whether every byte is below 0x80: such bytes read the same in both encodings.
bool isAscii(std::string_view bytes);
// Whether the eight bytes from at are all below 0x80: the step by which ASCII, most of any list,
// is passed over.
inline bool eightAreAscii(const char* at) {
    std::uint64_t eight = 0;
    std::memcpy(&eight, at, sizeof eight);
    return (eight & 0x8080808080808080u) == 0;
}
// ASCII without ESC, SO or SI: such bytes read as themselves, and such text is stored as itself,
// in every encoding a list is shown decoded from too. ISO-2022-JP, whose bytes are all ASCII,
// shifts at an escape, and refuses the three as text of its own in either direction.
bool readsAsAscii(std::string_view bytes);

// Appends a code point's UTF-8 form.
void appendUtf8(char32_t c, std::string& out);
// The length of the UTF-8 sequence a byte starts (1 for any byte no longer sequence starts), and
// a valid sequence's code point.
// (Inline: the codecs ask once a character.)
inline std::size_t utf8SequenceLength(char lead) {
    const auto byte = static_cast<unsigned char>(lead);
    return byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
}
inline char32_t utf8CodePoint(std::string_view sequence) {
    static constexpr unsigned char kLeadBits[] = {0x7F, 0x1F, 0x0F, 0x07};
    char32_t value = static_cast<unsigned char>(sequence[0]) & kLeadBits[sequence.size() - 1];
    for (std::size_t i = 1; i < sequence.size(); ++i) {
        value = (value << 6) | (static_cast<unsigned char>(sequence[i]) & 0x3Fu);
    }
    return value;
}

// Windows-1252 bytes as UTF-8.
std::string windows1252ToUtf8(std::string_view bytes);
void appendWindows1252AsUtf8(std::string_view bytes, std::string& utf8);

// Valid UTF-8 back to Windows-1252, the inverse of windows1252ToUtf8. False, with out
// unspecified, when some character has no Windows-1252 byte.
bool utf8ToWindows1252(std::string_view utf8, std::string& out);

}  // namespace quorvel
