// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "text_codec.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace quorvel {
namespace {

// Windows-1252 from 0x80 to 0x9F; the unassigned 0x81, 0x8D, 0x8F, 0x90 and 0x9D map to the C1
// control of the same code so that every byte survives a round trip.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Length of the UTF-8 sequence starting at bytes[at], or 0 when it is not well formed
// (overlong forms, surrogates and code points past U+10FFFF are rejected).
std::size_t utf8SequenceLength(std::string_view bytes, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
    const std::uint8_t lead = byte(at);
    if (lead < 0x80) {
        return 1;
    }
    // low and high bound the second byte alone, as only that byte's range depends on the lead;
    // later bytes are held to 0x80 to 0xBF.
    std::size_t length = 0;
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    // 0xC0 and 0xC1 are left out because they could only spell codes below 0x80, which have a
    // one-byte form.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // After 0xE0 a second byte below 0xA0 would spell a code under U+0800, an overlong form;
        // after 0xED one above 0x9F would spell a surrogate.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        // F0 90 80 80 is U+10000, the first code that needs four bytes, and F4 8F BF BF is
        // U+10FFFF, the last there is.
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the bytes counts as malformed; this check must come before
    // the continuation bytes are read.
    if (at + length > bytes.size()) {
        return 0;
    }
    if (byte(at + 1) < low || byte(at + 1) > high) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) {
            return 0;
        }
    }
    return length;
}

// Appends the UTF-16 form of UTF-8 bytes to out; each byte that begins no well-formed sequence
// is passed over alone and becomes badByte(that byte).
template <typename BadByte>
void decodeUtf8Append(std::string_view bytes, std::u16string& out, BadByte badByte) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        const auto lead = static_cast<std::uint8_t>(bytes[at]);
        const std::size_t length = utf8SequenceLength(bytes, at);
        char32_t code = 0;
        switch (length) {
            case 1:
                code = lead;
                break;
            case 2:
                code = lead & 0x1F;
                break;
            case 3:
                code = lead & 0x0F;
                break;
            case 4:
                code = lead & 0x07;
                break;
            default:
                // Length is 0 here, so the loop below adds nothing and the value badByte gives
                // goes out as it is.
                code = badByte(lead);
                break;
        }
        for (std::size_t i = 1; i < length; ++i) {
            code = (code << 6) | (static_cast<std::uint8_t>(bytes[at + i]) & 0x3F);
        }
        // UTF-16 needs a surrogate pair here: F0 9F 98 80 decodes to U+1F600, which leaves 0xF600
        // and gives 0xD83D, 0xDE00.
        if (code >= 0x10000) {
            code -= 0x10000;
            out.push_back(char16_t(0xD800 + (code >> 10)));
            out.push_back(char16_t(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(char16_t(code));
        }
        // Stepping one byte past a bad one lets the next byte be tried as a lead: in E2 82 41 the
        // first two bytes are each bad and the "A" survives.
        at += length == 0 ? 1 : length;
    }
}

}  // namespace

bool isValidUtf8(std::string_view bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        // ASCII, most of any page, is passed over eight bytes at a time.
        while (at + 8 <= bytes.size() && eightAreAscii(bytes.data() + at)) {
            at += 8;
        }
        // The fast loop can stop exactly at the end, and utf8SequenceLength reads its first byte
        // without checking that there is one.
        if (at == bytes.size()) {
            break;
        }
        const std::size_t length = utf8SequenceLength(bytes, at);
        if (length == 0) {
            return false;
        }
        at += length;
    }
    return true;
}

bool readsAsAscii(std::string_view bytes) {
    // Four words at a time, their findings or-ed before one test: no byte of 0x80 or more, and
    // none that is ESC, SO or SI (SO and SI are the two that or-ed with 1 give 0x0F).
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHigh = 0x8080808080808080u;
    const auto zeroBytes = [](std::uint64_t word) { return (word - kOnes) & ~word & kHigh; };
    const auto findings = [&](const char* at) {
        std::uint64_t word = 0;
        std::memcpy(&word, at, sizeof word);
        return (word & kHigh) | zeroBytes(word ^ (0x1B * kOnes)) |
               zeroBytes((word | kOnes) ^ (0x0F * kOnes));
    };
    std::size_t at = 0;
#ifdef __SSE2__
    // Sixteen bytes at a time where the processor can: a byte's high bit, or its equality with
    // ESC, or of it or-ed with 1 with SI, marks the block.
    const __m128i escape = _mm_set1_epi8(0x1B);
    const __m128i shiftIn = _mm_set1_epi8(0x0F);
    const __m128i one = _mm_set1_epi8(1);
    for (; at + 32 <= bytes.size(); at += 32) {
        const auto marks = [&](const char* from) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
            return _mm_or_si128(_mm_or_si128(block, _mm_cmpeq_epi8(block, escape)),
                                _mm_cmpeq_epi8(_mm_or_si128(block, one), shiftIn));
        };
        const char* const from = bytes.data() + at;
        if (_mm_movemask_epi8(_mm_or_si128(marks(from), marks(from + 16))) != 0) {
            return false;
        }
    }
#endif
    for (; at + 32 <= bytes.size(); at += 32) {
        const char* const block = bytes.data() + at;
        if ((findings(block) | findings(block + 8) | findings(block + 16) | findings(block + 24)) !=
            0) {
            return false;
        }
    }
    for (; at + 8 <= bytes.size(); at += 8) {
        if (findings(bytes.data() + at) != 0) {
            return false;
        }
    }
    for (; at < bytes.size(); ++at) {
        const auto byte = static_cast<std::uint8_t>(bytes[at]);
        if (byte >= 0x80 || byte == 0x1B || byte == 0x0E || byte == 0x0F) {
            return false;
        }
    }
    return true;
}

bool isAscii(std::string_view bytes) {
    std::size_t at = 0;
    for (; at + 8 <= bytes.size(); at += 8) {
        if (!eightAreAscii(bytes.data() + at)) {
            return false;
        }
    }
    // The last bytes, fewer than eight, are checked singly so that nothing past the end is read.
    for (; at < bytes.size(); ++at) {
        if (static_cast<std::uint8_t>(bytes[at]) >= 0x80) {
            return false;
        }
    }
    return true;
}

// Empty and pure ASCII input is valid UTF-8 and so gives Utf8; one malformed sequence anywhere
// makes the whole input Windows1252.
ByteEncoding detectEncoding(std::string_view bytes) {
    return isValidUtf8(bytes) ? ByteEncoding::Utf8 : ByteEncoding::Windows1252;
}

void decodeAppend(std::string_view bytes, ByteEncoding encoding, std::u16string& out) {
    if (encoding == ByteEncoding::Windows1252) {
        for (const char c : bytes) {
            const auto b = static_cast<std::uint8_t>(c);
            // Outside 0x80 to 0x9F a Windows-1252 byte equals its code point, so the table covers
            // just those 32 values.
            out.push_back(b >= 0x80 && b <= 0x9F ? kWindows1252High[b - 0x80] : char16_t(b));
        }
        return;
    }
    decodeUtf8Append(bytes, out, [](std::uint8_t) { return char16_t{0xFFFD}; });
}

// An ASCII byte is well formed by itself, so b is at least 0x80 here and the surrogates run from
// U+DC80 to U+DCFF: a stray 0xE9 becomes U+DCE9.
void decodeUtf8KeepingBytes(std::string_view bytes, std::u16string& out) {
    decodeUtf8Append(bytes, out, [](std::uint8_t b) { return char16_t(0xDC00 + b); });
}

std::string windows1252ToUtf8(std::string_view bytes) {
    std::string utf8;
    appendWindows1252AsUtf8(bytes, utf8);
    return utf8;
}

void appendWindows1252AsUtf8(std::string_view bytes, std::string& utf8) {
    // Room for the longest form, three bytes a character, written in place and cut to size:
    // the sort converts lines by the million.
    const std::size_t start = utf8.size();
    // The resize may move the buffer, so bytes must not be a view into utf8, and out is taken only
    // afterwards.
    utf8.resize(start + 3 * bytes.size());
    char* out = utf8.data() + start;
    std::size_t at = 0;
    while (at < bytes.size()) {
        if (at + 8 <= bytes.size() && eightAreAscii(bytes.data() + at)) {
            std::memcpy(out, bytes.data() + at, 8);
            out += 8;
            at += 8;
            continue;
        }
        const auto b = static_cast<std::uint8_t>(bytes[at++]);
        // Byte 0x80 becomes U+20AC and is written as E2 82 AC; 0xE9 keeps its value and is written
        // as C3 A9.
        const char16_t code = b >= 0x80 && b <= 0x9F ? kWindows1252High[b - 0x80] : char16_t(b);
        if (code < 0x80) {
            *out++ = char(code);
        } else if (code < 0x800) {
            *out++ = char(0xC0 | (code >> 6));
            *out++ = char(0x80 | (code & 0x3F));
        } else {
            *out++ = char(0xE0 | (code >> 12));
            *out++ = char(0x80 | ((code >> 6) & 0x3F));
            *out++ = char(0x80 | (code & 0x3F));
        }
    }
    utf8.resize(static_cast<std::size_t>(out - utf8.data()));
}

// Clears out before reading utf8, so utf8 must not be a view of out. Malformed input fails too: it
// decodes to U+FFFD, which has no Windows-1252 byte.
bool utf8ToWindows1252(std::string_view utf8, std::string& out) {
    out.clear();
    out.reserve(utf8.size());
    std::u16string decoded;
    decodeAppend(utf8, ByteEncoding::Utf8, decoded);
    for (const char16_t code : decoded) {
        // Codes from 0x80 to 0x9F go to the table instead: U+0081 is found there and keeps its
        // byte, while U+0080 is absent and fails.
        if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) {
            out.push_back(char(code));
            continue;
        }
        const char16_t* const table = kWindows1252High;
        const char16_t* const found = std::find(table, table + 32, code);
        if (found == table + 32) {
            return false;
        }
        // The place in the table gives the byte: U+20AC is at 0 and becomes 0x80, U+0178 is at 31
        // and becomes 0x9F.
        out.push_back(char(0x80 + (found - table)));
    }
    return true;
}

// The code point is not checked: a surrogate would be written as three bytes that isValidUtf8
// rejects, so utf16ToUtf8 replaces lone ones before calling.
void appendUtf8(char32_t c, std::string& out) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace quorvel
