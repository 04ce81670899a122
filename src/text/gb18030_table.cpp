// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "gb18030_table.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "text_codec.h"
#include "whatwg_index_row.h"

namespace quorvel {
namespace {

// Converts text between UTF-8 and gb18030 or GBK by table lookups and arithmetic. The constructor
// expands the index and the ranges into decoding tables, then asks encode() which sequence each
// decoded character is stored as; where that is the same sequence, it marks the entry exact and
// records it for encoding. Decoding reads the entries and, for a round trip, also demands the
// exact mark, while encoding reads the recorded sequences. Characters from U+10000 up skip the
// tables, their four bytes being computed both ways. Each encoding's table is built once, when
// first asked for.
constexpr WhatwgIndexRow kTwoByte[] = {
#include "index_gb18030.inc"
};
// The first pointer and code point of each range of four-byte sequences, both ascending.
constexpr WhatwgIndexRow kRanges[] = {
#include "index_gb18030_ranges.inc"
};

// A stored sequence is one number: its kind in the top byte, its bytes or four-byte pointer in the
// low 24 bits. The kind is never zero, so 0 is free to mean that there is no sequence.
constexpr std::uint32_t kOneByte = 1u << 24;
constexpr std::uint32_t kTwoBytes = 2u << 24;
constexpr std::uint32_t kFourBytes = 4u << 24;
constexpr std::uint32_t kValue = (1u << 24) - 1;

// Four-byte sequences past the plane: one range, from U+10000.
constexpr std::uint32_t kLastBmpPointer = 39419;
// 189000 is 15 * 12600, the bytes 90 30 81 30; adding 0xFFFFF gives 1237575, which is U+10FFFF.
constexpr std::uint32_t kFirstAstralPointer = 189000;
constexpr std::uint32_t kLastPointer = 1237575;
// The one four-byte sequence outside the ranges' arithmetic (0x81 0x35 0xF4 0x37).
constexpr std::uint32_t kE7C7Pointer = 7457;

// Private-use characters GB18030-2005 put on pairs that now hold what they stood for: its
// encoder still stores them there, though those pairs read back as the new characters.
constexpr std::array<std::pair<char32_t, std::uint16_t>, 18> kPrivateUse = {{
    {0xE78D, 0xA6D9},
    {0xE78E, 0xA6DA},
    {0xE78F, 0xA6DB},
    {0xE790, 0xA6DC},
    {0xE791, 0xA6DD},
    {0xE792, 0xA6DE},
    {0xE793, 0xA6DF},
    {0xE794, 0xA6EC},
    {0xE795, 0xA6ED},
    {0xE796, 0xA6F3},
    {0xE81E, 0xFE59},
    {0xE826, 0xFE61},
    {0xE82B, 0xFE66},
    {0xE82C, 0xFE67},
    {0xE832, 0xFE6D},
    {0xE843, 0xFE7E},
    {0xE854, 0xFE90},
    {0xE864, 0xFEA0},
}};

// Finds the last range starting at or before the pointer and adds the distance into it. Stepping
// back from upper_bound needs a first range at pointer 0, because the constructor asks from 0 on.
char32_t rangesCodePoint(std::uint32_t pointer) {
    if (pointer == kE7C7Pointer) {
        return 0xE7C7;
    }
    const auto* row =
        std::upper_bound(std::begin(kRanges), std::end(kRanges), pointer,
                         [](std::uint32_t p, const WhatwgIndexRow& r) { return p < r.pointer; });
    --row;
    return row->point + (pointer - row->pointer);
}

std::uint32_t rangesPointer(char32_t point) {
    if (point == 0xE7C7) {
        return kE7C7Pointer;
    }
    const auto* row =
        std::upper_bound(std::begin(kRanges), std::end(kRanges), point,
                         [](char32_t p, const WhatwgIndexRow& r) { return p < r.point; });
    --row;
    return row->pointer + (point - row->point);
}

// Writes the pointer as digits of base 126, 10, 126 and 10, the inverse of the sum in fourByteAt.
// Pointer 39419 gives 3, 1, 35 and 9, so 84 31 A4 39.
void appendFourBytes(std::uint32_t pointer, std::string& bytes) {
    bytes += static_cast<char>(0x81 + pointer / 12600);
    bytes += static_cast<char>(0x30 + pointer / 1260 % 10);
    bytes += static_cast<char>(0x81 + pointer / 10 % 126);
    bytes += static_cast<char>(0x30 + pointer % 10);
}

// The standard's encoder, for the plane (above it, every character is its four bytes); pairOf is
// the index's first pair of each code point.
std::uint32_t encode(char32_t point, bool gbk, const std::vector<std::uint32_t>& pairOf) {
    if (point < 0x80) {
        return kOneByte | point;
    }
    if (point == 0xE5E5) {
        return 0;  // A3A0's old character: the pair reads as U+3000 now
    }
    if (gbk && point == 0x20AC) {
        return kOneByte | 0x80;
    }
    // Has to come before the index and the ranges: the pair returned here decodes to another
    // character, so settle never matches it, and fromUtf8 reports these characters as unstorable.
    const auto* privateUse = std::find_if(
        kPrivateUse.begin(), kPrivateUse.end(),
        [&](const std::pair<char32_t, std::uint16_t>& row) { return row.first == point; });
    if (privateUse != kPrivateUse.end()) {
        return kTwoBytes | privateUse->second;
    }
    if (pairOf[point] != 0) {
        return pairOf[point];
    }
    // GBK's encoder stops here; its four bytes stand in (see the header).
    return kFourBytes | rangesPointer(point);
}

}  // namespace

// Names match exactly, case included. The tables are function statics, so the pointers stay valid
// while the program runs and callers do not own them.
const Gb18030Table* Gb18030Table::of(std::string_view encoding) {
    if (encoding == "gb18030") {
        static const Gb18030Table gb18030(false);
        return &gb18030;
    }
    if (encoding == "GBK") {
        static const Gb18030Table gbk(true);
        return &gbk;
    }
    return nullptr;
}

Gb18030Table::Gb18030Table(bool gbk) {
    pairs_.resize(std::size_t{126} << 8);
    std::vector<std::uint32_t> pairOf(0x10000, 0);
    for (const WhatwgIndexRow& row : kTwoByte) {
        const std::uint32_t lead = 0x81 + row.pointer / 190;
        // Trails skip 0x7F: remainder 62 gives 0x7E, 63 gives 0x80 and 189 gives 0xFE.
        const std::uint32_t trail = row.pointer % 190 + (row.pointer % 190 < 0x3F ? 0x40 : 0x41);
        pairs_[(lead - 0x81) << 8 | trail].point = row.point;
        // Where several pairs decode to one character, the first in the index is kept; the later
        // ones still decode but do not become exact.
        if (pairOf[row.point] == 0) {
            pairOf[row.point] = kTwoBytes | lead << 8 | trail;
        }
    }
    fourByteBmp_.resize(kLastBmpPointer + 1);
    for (std::uint32_t pointer = 0; pointer <= kLastBmpPointer; ++pointer) {
        fourByteBmp_[pointer].point = rangesCodePoint(pointer);
    }
    stored_.assign(0x10000, 0);
    // encode() names one sequence per character, so at most one entry can claim a slot of stored_,
    // whatever the order of the calls below.
    const auto settle = [&](Entry& entry, std::uint32_t sequence) {
        if (entry.point != kNoCharacter && encode(entry.point, gbk, pairOf) == sequence) {
            entry.exact = true;
            stored_[entry.point] = sequence;
        }
    };
    for (char32_t ascii = 0; ascii < 0x80; ++ascii) {
        stored_[ascii] = kOneByte | ascii;
    }
    euro_.point = 0x20AC;
    // Exact in GBK only: for gb18030, encode() does not give the single byte, so 0x80 decodes to
    // the euro sign but fails a round trip.
    settle(euro_, kOneByte | 0x80);
    for (std::uint32_t pair = 0; pair < pairs_.size(); ++pair) {
        settle(pairs_[pair], kTwoBytes | (0x81u + (pair >> 8)) << 8 | (pair & 0xFF));
    }
    for (std::uint32_t pointer = 0; pointer <= kLastBmpPointer; ++pointer) {
        settle(fourByteBmp_[pointer], kFourBytes | pointer);
    }
}

// The caller has already checked the first two bytes. The result may point to astral, which must
// outlive its use. Pointers between the two blocks, 39420 to 188999, are no character.
const Gb18030Table::Entry* Gb18030Table::fourByteAt(std::string_view bytes, Entry& astral) const {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    if (bytes.size() < 4 || byte(2) < 0x81 || byte(2) > 0xFE || byte(3) < 0x30 || byte(3) > 0x39) {
        return nullptr;
    }
    const std::uint32_t pointer = (byte(0) - 0x81u) * 12600 + (byte(1) - 0x30u) * 1260 +
                                  (byte(2) - 0x81u) * 10 + (byte(3) - 0x30u);
    if (pointer <= kLastBmpPointer) {
        return &fourByteBmp_[pointer];
    }
    if (pointer < kFirstAstralPointer || pointer > kLastPointer) {
        return nullptr;
    }
    // Exact without a lookup, since fromUtf8 computes the same pointer back.
    astral = {0x10000 + (pointer - kFirstAstralPointer), true};
    return &astral;
}

template <bool kExactOnly>
bool Gb18030Table::decode(std::string_view bytes, std::string& utf8) const {
    utf8.clear();
    utf8.reserve(bytes.size() + bytes.size() / 2);
    const std::size_t size = bytes.size();
    for (std::size_t at = 0; at < size;) {
        const auto byte = static_cast<unsigned char>(bytes[at]);
        if (byte < 0x80) {
            utf8 += static_cast<char>(byte);
            ++at;
            continue;
        }
        Entry astral;
        const Entry* entry = &euro_;
        if (byte == 0x80) {
            ++at;
        } else if (byte == 0xFF || size - at < 2) {
            // 0xFF leads no sequence, and a lead needs at least one byte after it.
            return false;
        } else if (const auto second = static_cast<unsigned char>(bytes[at + 1]);
                   second < 0x30 || second > 0x39) {
            // The second byte alone tells a pair from four bytes, as trails start at 0x40, above
            // the digits 0x30 to 0x39. Each lead has 256 slots, so a byte that is no trail still
            // indexes within the table.
            entry = &pairs_[std::size_t(byte - 0x81) << 8 | second];
            at += 2;
        } else {
            entry = fourByteAt(bytes.substr(at, 4), astral);
            if (entry == nullptr) {
                return false;
            }
            at += 4;
        }
        if (entry->point == kNoCharacter || (kExactOnly && !entry->exact)) {
            return false;
        }
        appendUtf8(entry->point, utf8);
    }
    return true;
}

bool Gb18030Table::toUtf8(std::string_view bytes, std::string& utf8) const {
    return decode<false>(bytes, utf8);
}

bool Gb18030Table::roundTripUtf8(std::string_view bytes, std::string& utf8) const {
    return decode<true>(bytes, utf8);
}

std::optional<std::size_t> Gb18030Table::fromUtf8(std::string_view utf8, std::string& bytes) const {
    bytes.clear();
    bytes.reserve(utf8.size());
    for (std::size_t at = 0; at < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[at]);
        if (lead < 0x80) {
            bytes += static_cast<char>(lead);
            ++at;
            continue;
        }
        const std::size_t length = std::min(utf8SequenceLength(utf8[at]), utf8.size() - at);
        const char32_t point = utf8CodePoint(utf8.substr(at, length));
        if (point >= 0x10000) {
            // U+1F600 becomes pointer 189000 + 62976 = 251976, written as 94 39 FC 36.
            appendFourBytes(kFirstAstralPointer + (point - 0x10000), bytes);
        } else {
            const std::uint32_t sequence = stored_[point];
            const std::uint32_t value = sequence & kValue;
            switch (sequence & ~kValue) {
                case kOneByte:
                    bytes += static_cast<char>(value);
                    break;
                case kTwoBytes:
                    bytes += static_cast<char>(value >> 8);
                    bytes += static_cast<char>(value & 0xFF);
                    break;
                case kFourBytes:
                    appendFourBytes(value, bytes);
                    break;
                default:
                    // A slot left at 0 ends here; bytes then holds only what came before the
                    // character.
                    return at;
            }
        }
        at += length;
    }
    return std::nullopt;
}

}  // namespace quorvel
