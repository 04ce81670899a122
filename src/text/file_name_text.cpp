// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "file_name_text.h"

#include "text_codec.h"

namespace quorvel {
namespace {

// Converts file names between bytes and UTF-16. Decoding is left to decodeUtf8KeepingBytes; the
// way back walks the units and sorts each into surrogate pair, escaped byte, lone surrogate or
// plain character, in that order.
constexpr char16_t kEscapeBase = 0xDC00;
constexpr char32_t kReplacement = 0xFFFD;

bool isHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool isLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

}  // namespace

std::u16string fileNameToUtf16(std::string_view bytes) {
    std::u16string text;
    text.reserve(bytes.size());
    decodeUtf8KeepingBytes(bytes, text);
    return text;
}

std::string fileNameFromUtf16(std::u16string_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char16_t unit = text[at];
        // Pairs are tested first because a pair's low half can lie in U+DC80..U+DCFF and would
        // otherwise come out as a raw byte. D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
        if (isHighSurrogate(unit) && at + 1 < text.size() && isLowSurrogate(text[at + 1])) {
            appendUtf8(0x10000 + ((char32_t{unit} - 0xD800) << 10) + (text[at + 1] - 0xDC00),
                       bytes);
            ++at;
        } else if (unit >= kEscapeBase + 0x80 && unit <= kEscapeBase + 0xFF) {
            // U+DCE9 goes back to the byte 0xE9.
            bytes += static_cast<char>(unit - kEscapeBase);
        } else if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
            appendUtf8(kReplacement, bytes);
        } else {
            appendUtf8(unit, bytes);
        }
    }
    return bytes;
}

}  // namespace quorvel
