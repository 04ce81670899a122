// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "index_tables.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

#include "byte_table.h"
#include "whatwg_index_row.h"

namespace quorvel {
namespace {

constexpr WhatwgIndexRow kBig5[] = {
#include "index_big5.inc"
};
constexpr WhatwgIndexRow kJis0208[] = {
#include "index_jis0208.inc"
};

// A sequence as the encoders give it: a byte, or lead << 8 | trail with kTwoBytes set.
constexpr std::uint32_t kTwoBytes = 1u << 16;

constexpr std::uint32_t pairOf(std::uint32_t lead, std::uint32_t trail) {
    return kTwoBytes | lead << 8 | trail;
}

// No pointer, or no sequence, for a code point.
constexpr std::uint32_t kNone = 0xFFFFFFFF;

// Each code point's pointer in an index, by code point: the lowest of the rows kept, or the
// highest where `last` says, as the standard's encoders take them.
template <class Keep, class Last>
std::vector<std::uint32_t> pointersOf(const WhatwgIndexRow* begin, const WhatwgIndexRow* end,
                                      Keep keep, Last last) {
    char32_t highest = 0;
    for (const WhatwgIndexRow* row = begin; row != end; ++row) {
        highest = std::max(highest, row->point);
    }
    std::vector<std::uint32_t> pointers(std::size_t{highest} + 1, kNone);
    for (const WhatwgIndexRow* row = begin; row != end; ++row) {
        if (!keep(row->pointer)) {
            continue;
        }
        std::uint32_t& pointer = pointers[row->point];
        if (pointer == kNone) {
            pointer = row->pointer;
        } else {
            pointer = last(row->point) ? std::max(pointer, row->pointer)
                                       : std::min(pointer, row->pointer);
        }
    }
    return pointers;
}

std::uint32_t pointerOf(const std::vector<std::uint32_t>& pointers, char32_t point) {
    return point < pointers.size() ? pointers[point] : kNone;
}

std::vector<char32_t> byPointer(const WhatwgIndexRow* begin, const WhatwgIndexRow* end) {
    std::vector<char32_t> points;
    for (const WhatwgIndexRow* row = begin; row != end; ++row) {
        if (points.size() <= row->pointer) {
            points.resize(row->pointer + 1, kNone);
        }
        points[row->pointer] = row->point;
    }
    return points;
}

char32_t pointAt(const std::vector<char32_t>& points, std::uint32_t pointer) {
    return pointer < points.size() ? points[pointer] : kNone;
}

// Big5 as the standard reads and writes it.
class Big5 {
  public:
    static bool isLead(std::uint32_t byte) { return byte >= 0x81 && byte <= 0xFE; }
    static char32_t single(std::uint32_t byte) { return byte < 0x80 ? byte : kNone; }

    char32_t pair(std::uint32_t lead, std::uint32_t trail) const {
        if ((trail < 0x40 || trail > 0x7E) && (trail < 0xA1 || trail > 0xFE)) {
            return kNone;
        }
        const std::uint32_t pointer = (lead - 0x81) * 157 + trail - (trail < 0x7F ? 0x40 : 0x62);
        // Four HKSCS pairs decode to a letter and a combining mark, two characters, which no
        // encoder gives back: as no character, the text is kept as its bytes.
        if (pointer == 1133 || pointer == 1135 || pointer == 1164 || pointer == 1166) {
            return kNone;
        }
        return pointAt(points_, pointer);
    }

    std::uint32_t encode(char32_t point) const {
        if (point < 0x80) {
            return point;
        }
        const std::uint32_t pointer = pointerOf(pointers_, point);
        if (pointer == kNone) {
            return kNone;
        }
        const std::uint32_t trail = pointer % 157;
        return pairOf(0x81 + pointer / 157, trail + (trail < 0x3F ? 0x40 : 0x62));
    }

  private:
    static constexpr std::uint32_t kFirstBig5Pointer = (0xA1 - 0x81) * 157;

    std::vector<char32_t> points_ = byPointer(std::begin(kBig5), std::end(kBig5));
    // The encoder leaves out the HKSCS rows below lead A1, and takes the last pointer of a few
    // characters the index holds twice.
    std::vector<std::uint32_t> pointers_ = pointersOf(
        std::begin(kBig5), std::end(kBig5),
        [](std::uint32_t pointer) { return pointer >= kFirstBig5Pointer; },
        [](char32_t point) {
            return point == 0x2550 || point == 0x255E || point == 0x2561 || point == 0x256A ||
                   point == 0x5341 || point == 0x5345;
        });
};

// Shift_JIS as the standard reads and writes it.
class ShiftJis {
  public:
    static bool isLead(std::uint32_t byte) {
        return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    }
    static char32_t single(std::uint32_t byte) {
        if (byte <= 0x80) {
            return byte;
        }
        return byte >= 0xA1 && byte <= 0xDF ? 0xFF61 - 0xA1 + byte : kNone;  // half-width kana
    }

    char32_t pair(std::uint32_t lead, std::uint32_t trail) const {
        if ((trail < 0x40 || trail > 0x7E) && (trail < 0x80 || trail > 0xFC)) {
            return kNone;
        }
        const std::uint32_t pointer =
            (lead - (lead < 0xA0 ? 0x81 : 0xC1)) * 188 + trail - (trail < 0x7F ? 0x40 : 0x41);
        if (pointer >= 8836 && pointer <= 10715) {
            return 0xE000 - 8836 + pointer;  // the user-defined rows, as Windows has them
        }
        return pointAt(points_, pointer);
    }

    std::uint32_t encode(char32_t point) const {
        if (point <= 0x80) {
            return point;
        }
        if (point == 0xA5 || point == 0x203E) {
            return point == 0xA5 ? 0x5C : 0x7E;
        }
        if (point >= 0xFF61 && point <= 0xFF9F) {
            return point - 0xFF61 + 0xA1;
        }
        const std::uint32_t pointer = pointerOf(pointers_, point == 0x2212 ? 0xFF0D : point);
        if (pointer == kNone) {
            return kNone;
        }
        const std::uint32_t lead = pointer / 188;
        const std::uint32_t trail = pointer % 188;
        return pairOf(lead + (lead < 0x1F ? 0x81 : 0xC1), trail + (trail < 0x3F ? 0x40 : 0x41));
    }

  private:
    std::vector<char32_t> points_ = byPointer(std::begin(kJis0208), std::end(kJis0208));
    // The encoder takes IBM's codes where NEC's selection of them holds the same characters.
    std::vector<std::uint32_t> pointers_ = pointersOf(
        std::begin(kJis0208), std::end(kJis0208),
        [](std::uint32_t pointer) { return pointer < 8272 || pointer > 8835; },
        [](char32_t) { return false; });
};

}  // namespace

// Fills a ByteTable from one of the encodings above: what each sequence decodes to as the
// standard's decoder reads it, then which are exact.
class IndexTableBuilder {
  public:
    template <class Encoding>
    static ByteTable build(const Encoding& encoding);

  private:
    // Exact where the encoder gives the sequence's character those bytes; where it gives that
    // character none, where the sequence is the first that decodes to it.
    template <class Encoding>
    static void settle(ByteTable& table, const Encoding& encoding);
};

template <class Encoding>
ByteTable IndexTableBuilder::build(const Encoding& encoding) {
    ByteTable table;
    table.pairs_.resize(std::size_t{256} * 256);
    for (std::uint32_t byte = 0; byte < 256; ++byte) {
        table.lead_[byte] = Encoding::isLead(byte);
        if (!table.lead_[byte]) {
            table.single_[byte].point = Encoding::single(byte);
            continue;
        }
        for (std::uint32_t trail = 0; trail < 256; ++trail) {
            table.pairs_[byte << 8 | trail].point = encoding.pair(byte, trail);
        }
    }
    settle(table, encoding);
    return table;
}

template <class Encoding>
void IndexTableBuilder::settle(ByteTable& table, const Encoding& encoding) {
    static_assert(ByteTable::kNoCharacter == kNone);
    // The first sequence that decodes to each code point, bytes before pairs.
    char32_t highest = 0;
    const auto widen = [&](const ByteTable::Entry& entry) {
        if (entry.point != kNone) {
            highest = std::max(highest, entry.point);
        }
    };
    std::for_each(table.single_.begin(), table.single_.end(), widen);
    std::for_each(table.pairs_.begin(), table.pairs_.end(), widen);
    std::vector<std::uint32_t> first(std::size_t{highest} + 1, kNone);
    for (std::uint32_t byte = 256; byte-- > 0;) {
        if (table.single_[byte].point != kNone) {
            first[table.single_[byte].point] = byte;
        }
    }
    for (std::uint32_t pair = 0; pair < table.pairs_.size(); ++pair) {
        const char32_t point = table.pairs_[pair].point;
        if (point != kNone && first[point] == kNone) {
            first[point] = kTwoBytes | pair;
        }
    }
    const auto settleOne = [&](ByteTable::Entry& entry, std::uint32_t sequence) {
        if (entry.point != kNone) {
            const std::uint32_t encoded = encoding.encode(entry.point);
            entry.exact = (encoded != kNone ? encoded : first[entry.point]) == sequence;
        }
    };
    for (std::uint32_t byte = 0; byte < 256; ++byte) {
        settleOne(table.single_[byte], byte);
    }
    for (std::uint32_t pair = 0; pair < table.pairs_.size(); ++pair) {
        settleOne(table.pairs_[pair], kTwoBytes | pair);
    }
    table.index();
}

const ByteTable* indexTable(std::string_view encoding) {
    if (encoding == "Big5") {
        static const ByteTable big5 = IndexTableBuilder::build(Big5());
        return &big5;
    }
    if (encoding == "Shift_JIS") {
        static const ByteTable shiftJis = IndexTableBuilder::build(ShiftJis());
        return &shiftJis;
    }
    return nullptr;
}

}  // namespace quorvel
