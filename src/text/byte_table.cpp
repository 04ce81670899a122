// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "byte_table.h"

#include <unicode/ucnv.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "index_tables.h"
#include "text_codec.h"

namespace quorvel {
namespace {

// Bytes 0x80 to 0xFF (below them, ASCII) of the single-byte encodings read from the standard's
// own index: ISO-8859-16, which ICU has no converter for, and those whose ICU converter reads some
// byte otherwise (KOI8-U's AE and BE as box drawing, not ў and Ў; IBM866's controls 1A, 1C and 7F
// swapped; a few letters of windows-874, -1253 and -1255). 0 where a byte is no character.
using HighBytes = std::array<char32_t, 128>;
constexpr HighBytes kIso8859_16 = {
#include "iso_8859_16.inc"
};
constexpr HighBytes kIbm866 = {
#include "ibm866.inc"
};
constexpr HighBytes kKoi8U = {
#include "koi8_u.inc"
};
constexpr HighBytes kWindows874 = {
#include "windows_874.inc"
};
constexpr HighBytes kWindows1253 = {
#include "windows_1253.inc"
};
constexpr HighBytes kWindows1255 = {
#include "windows_1255.inc"
};
// The order here is also the order of the tables built in of(), which finds a table by the
// position of its name.
constexpr std::pair<std::string_view, const HighBytes*> kFromIndex[] = {
    {"ISO-8859-16", &kIso8859_16},
    {"IBM866", &kIbm866},
    {"KOI8-U", &kKoi8U},
    {"windows-874", &kWindows874},
    {"windows-1253", &kWindows1253},
    {"windows-1255", &kWindows1255},
};

// How a sequence of bytes fares through the converter on its own.
enum class Decoded { Character, Incomplete, Invalid };

// Sets point only when it returns Character. The room for four units lets a sequence that reads as
// two characters come back with its length and be turned down below.
Decoded decodeOne(UConverter* converter, std::string_view bytes, char32_t& point) {
    // State left by the sequence tried before would otherwise change how this one reads.
    ucnv_reset(converter);
    std::array<UChar, 4> units{};
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = ucnv_toUChars(converter, units.data(), int32_t(units.size()),
                                         bytes.data(), int32_t(bytes.size()), &status);
    if (status == U_TRUNCATED_CHAR_FOUND) {
        return Decoded::Incomplete;
    }
    if (U_FAILURE(status) || length < 1 || length > 2) {
        return Decoded::Invalid;
    }
    if (length == 1) {
        // Half a surrogate pair is no character by itself and has no UTF-8 form.
        if (units[0] >= 0xD800 && units[0] < 0xE000) {
            return Decoded::Invalid;
        }
        point = units[0];
        return Decoded::Character;
    }
    if (units[0] < 0xD800 || units[0] >= 0xDC00 || units[1] < 0xDC00 || units[1] >= 0xE000) {
        return Decoded::Invalid;  // two characters from one sequence
    }
    // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    point = 0x10000 + ((char32_t(units[0]) - 0xD800) << 10) + (char32_t(units[1]) - 0xDC00);
    return Decoded::Character;
}

// Whether the converter stores the code point as exactly these bytes.
bool storedAs(UConverter* converter, char32_t point, std::string_view bytes) {
    ucnv_reset(converter);
    std::array<UChar, 2> units{};
    int32_t count = 1;
    if (point >= 0x10000) {
        // The reverse of the sum in decodeOne: for 0x1F600, 0xF600 >> 10 is 0x3D and the low ten
        // bits are 0x200, which makes D83D DE00.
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
    // The status has to be tested first: when out is too small, ICU returns the length it would
    // have needed, which may reach past the array.
    return U_SUCCESS(status) != 0 && std::string_view(out.data(), std::size_t(length)) == bytes;
}

}  // namespace

// Looks in indexTable() first, then among the tables built here, by exact name, and returns null
// when neither has the encoding. The tables built here are static and never change after they are
// made, so a pointer to one stays good and threads can share it.
const ByteTable* ByteTable::of(std::string_view encoding) {
    if (const ByteTable* table = indexTable(encoding)) {
        return table;
    }
    // Made once each, the first time asked for; a character is stored as the first byte that
    // reads as it.
    static const std::vector<ByteTable> fromIndex = [] {
        std::vector<ByteTable> tables;
        for (const auto& [name, high] : kFromIndex) {
            ByteTable table;
            for (std::size_t byte = 0; byte < 0x80; ++byte) {
                table.single_[byte] = {char32_t(byte), true};
            }
            for (std::size_t i = 0; i < high->size(); ++i) {
                const char32_t point = (*high)[i];
                // Only the first byte that reads as a character may be exact. If 0x85 and 0x91
                // both held the same point, both would decode to it, but only 0x85 would be used
                // to store it. A point below 0x80 already belongs to its ASCII byte.
                const bool earlier = std::find(high->begin(), high->begin() + std::ptrdiff_t(i),
                                               point) != high->begin() + std::ptrdiff_t(i);
                if (point != 0) {
                    table.single_[0x80 + i] = {point, point >= 0x80 && !earlier};
                }
            }
            // Comes once the entries are filled, since the forms and the lookup for storing are
            // made from them, and runs once for each table, since it appends to stored_.
            table.index();
            tables.push_back(std::move(table));
        }
        return tables;
    }();
    for (std::size_t i = 0; i < std::size(kFromIndex); ++i) {
        if (kFromIndex[i].first == encoding) {
            return &fromIndex[i];
        }
    }
    return nullptr;
}

// The table is kept under the name alone, so converter must be the one for encoding; it is not
// touched when the name is already known. The lock is held while a table is read, so two threads
// asking for the same encoding do not both read it.
std::shared_ptr<const ByteTable> ByteTable::ofConverter(std::string_view encoding,
                                                        UConverter* converter) {
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<const ByteTable>, std::less<>> tables;
    const std::lock_guard<std::mutex> lock(mutex);
    if (const auto found = tables.find(encoding); found != tables.end()) {
        return found->second;
    }
    // Stays null when read() declines the converter. That null is kept in the map too, so the
    // converter is not tried again on the next call.
    std::shared_ptr<const ByteTable> table;
    if (std::optional<ByteTable> read = ByteTable::read(converter)) {
        table = std::make_shared<const ByteTable>(std::move(*read));
    }
    // The trial sequences may have ended in the middle of a character; the caller gets the
    // converter back in its starting state.
    ucnv_reset(converter);
    tables.emplace(std::string(encoding), table);
    return table;
}

// Learns the encoding by trying it out: each byte alone, then each lead byte with all 256 trails,
// every character found also being stored back to see whether it gives the same bytes. Returns
// nothing for a converter that such a table can't stand for.
std::optional<ByteTable> ByteTable::read(UConverter* converter) {
    const UConverterType type = ucnv_getType(converter);
    const bool singleByte = type == UCNV_SBCS || type == UCNV_LATIN_1;
    // EUC-KR and the like: one or two bytes a character, no state. (Converters with longer
    // sequences, as EUC-JP's, stay with ICU.)
    const bool doubleByte = (type == UCNV_DBCS || type == UCNV_MBCS) &&
                            ucnv_getMaxCharSize(converter) == 2 &&
                            ucnv_getMinCharSize(converter) == 1;
    if (!singleByte && !doubleByte) {
        return std::nullopt;
    }
    ByteTable table;
    for (std::size_t byte = 0; byte < 256; ++byte) {
        const std::string one(1, static_cast<char>(byte));
        char32_t point = 0;
        const Decoded decoded = decodeOne(converter, one, point);
        if (decoded == Decoded::Character) {
            table.single_[byte] = {point, storedAs(converter, point, one)};
        } else if (decoded == Decoded::Incomplete) {
            // A byte that waits for another contradicts the converter's single-byte type, so no
            // table is made.
            if (singleByte) {
                return std::nullopt;
            }
            table.lead_[byte] = true;
        }
    }
    if (doubleByte) {
        // A pair's place is its two bytes read as one number, lead first: B0 A1 lies at 0xB0A1.
        // Pairs that are no character keep their default entry.
        table.pairs_.resize(std::size_t{256} * 256);
        for (std::size_t lead = 0; lead < 256; ++lead) {
            if (!table.lead_[lead]) {
                continue;
            }
            for (std::size_t trail = 0; trail < 256; ++trail) {
                const std::string two{static_cast<char>(lead), static_cast<char>(trail)};
                char32_t point = 0;
                if (decodeOne(converter, two, point) == Decoded::Character) {
                    table.pairs_[lead << 8 | trail] = {point, storedAs(converter, point, two)};
                }
            }
        }
    }
    table.index();
    return table;
}

// Derives from single_, pairs_ and lead_ all that the conversions read: the UTF-8 forms for
// decoding, the bytes that rule out copying eight at a time, and the lookup from character to
// sequence for encoding.
void ByteTable::index() {
    const auto formOf = [](const Entry& entry) {
        Utf8Form form;
        if (entry.point != kNoCharacter) {
            std::string utf8;
            appendUtf8(entry.point, utf8);
            std::copy(utf8.begin(), utf8.end(), form.bytes.begin());
            form.length = static_cast<std::uint8_t>(utf8.size());
            form.exact = entry.exact;
        }
        return form;
    };
    std::transform(single_.begin(), single_.end(), singleForms_.begin(), formOf);
    pairForms_.resize(pairs_.size());
    std::transform(pairs_.begin(), pairs_.end(), pairForms_.begin(), formOf);
    for (std::size_t byte = 0; byte < 0x80; ++byte) {
        // A byte may be copied as it is only if it reads as itself and is stored as itself,
        // because the same test serves both decoding and encoding.
        if (lead_[byte] || !single_[byte].exact || single_[byte].point != byte) {
            asciiRuns_.exclude(static_cast<unsigned char>(byte));
        }
    }
    // An exact entry is the one sequence its character is stored as, so a point enters stored_
    // only once, whether from here or from the pairs below.
    for (std::size_t byte = 0; byte < 256; ++byte) {
        if (single_[byte].exact) {
            stored_.push_back({single_[byte].point, std::uint16_t(byte), false});
        }
    }
    for (std::size_t sequence = 0; sequence < pairs_.size(); ++sequence) {
        if (pairs_[sequence].exact) {
            stored_.push_back({pairs_[sequence].point, std::uint16_t(sequence), true});
        }
    }
    // The order is what storedSequence() needs for its binary search.
    std::sort(stored_.begin(), stored_.end(),
              [](const Stored& a, const Stored& b) { return a.point < b.point; });
    // One slot for each point below 0x10000, where 0 means not stored. The flag joined to the
    // sequence tells its length and keeps the byte 00, stored for U+0000, apart from that 0.
    storedInBmp_.assign(0x10000, 0);
    for (const Stored& stored : stored_) {
        if (stored.point < 0x10000 && storedInBmp_[stored.point] == 0) {
            storedInBmp_[stored.point] =
                stored.sequence | (stored.twoBytes ? kStoredTwo : kStoredOne);
        }
    }
    // Settles how much room fromUtf8() must set aside. An ASCII character that isn't stored at all
    // passes here, as it writes nothing.
    asciiInOneByte_ =
        std::all_of(storedInBmp_.begin(), storedInBmp_.begin() + 0x80,
                    [](std::uint32_t sequence) { return (sequence & kStoredTwo) == 0; });
}

void ByteTable::AsciiRuns::exclude(unsigned char byte) {
    if (count_ < others_.size()) {
        others_[count_] = byte * kLowBits;
    }
    // Counts on even when others_ is full, so that a count above its size shows that some excluded
    // byte was not kept.
    ++count_;
}

// Moves at past the one or two bytes it used; at must be inside bytes on entry. Null means that
// the text ends after a lead byte. A pair that is no character still gets a form, which
// decodedLength() recognises by its length of 0.
const ByteTable::Utf8Form* ByteTable::formAt(std::string_view bytes, std::size_t& at) const {
    const auto byte = static_cast<unsigned char>(bytes[at++]);
    if (!lead_[byte]) {
        return &singleForms_[byte];
    }
    if (at == bytes.size()) {
        return nullptr;
    }
    return &pairForms_[std::size_t(byte) << 8 | static_cast<unsigned char>(bytes[at++])];
}

// The checking pass of decode(): adds up the UTF-8 length and gives nothing at the first sequence
// that is cut off, is no character or, with kExactOnly, would be stored as other bytes.
template <bool kExactOnly>
std::optional<std::size_t> ByteTable::decodedLength(std::string_view bytes) const {
    std::size_t length = 0;
    for (std::size_t at = 0; at < bytes.size();) {
        // Thirteen plain ASCII bytes take one step of eight, then five single ones, as a block
        // must lie wholly inside the text.
        if (at + 8 <= bytes.size() && asciiRuns_.copies(bytes.data() + at)) {
            length += 8;
            at += 8;
            continue;
        }
        const Utf8Form* form = formAt(bytes, at);
        if (form == nullptr || form->length == 0 || (kExactOnly && !form->exact)) {
            return std::nullopt;
        }
        length += form->length;
    }
    return length;
}

template <bool kExactOnly>
bool ByteTable::decode(std::string_view bytes, std::string& utf8) const {
    // Measured first, so that the text is written once into exactly its room (with three bytes
    // more, as each character's form is written four bytes at a time).
    const std::optional<std::size_t> length = decodedLength<kExactOnly>(bytes);
    if (!length) {
        utf8.clear();
        return false;
    }
    utf8.resize(*length + 3);
    char* out = utf8.data();
    for (std::size_t at = 0; at < bytes.size();) {
        if (at + 8 <= bytes.size() && asciiRuns_.copies(bytes.data() + at)) {
            std::memcpy(out, bytes.data() + at, 8);
            out += 8;
            at += 8;
            continue;
        }
        // Needs no check for null or for a length of 0: decodedLength() has walked the same bytes
        // by the same steps and found a form for each.
        const Utf8Form* form = formAt(bytes, at);
        // Four bytes are written but only the form's length is kept, so the next write covers the
        // surplus. A last character of one byte spills three past the end, which is the extra
        // room, cut off again below.
        std::memcpy(out, form->bytes.data(), 4);
        out += form->length;
    }
    utf8.resize(*length);
    return true;
}

bool ByteTable::toUtf8(std::string_view bytes, std::string& utf8) const {
    return decode<false>(bytes, utf8);
}

// Also refuses text that would decode but not come back the same, such as a second byte for a
// character that is stored as an earlier one.
bool ByteTable::roundTripUtf8(std::string_view bytes, std::string& utf8) const {
    return decode<true>(bytes, utf8);
}

// Returns the sequence with its length flag, or 0 when the encoding can't store the character. The
// common points take one array read; those from 0x10000 up are searched for in stored_.
std::uint32_t ByteTable::storedSequence(char32_t point) const {
    if (point < 0x10000) {
        return storedInBmp_[point];
    }
    const auto found =
        std::lower_bound(stored_.begin(), stored_.end(), point,
                         [](const Stored& stored, char32_t p) { return stored.point < p; });
    if (found != stored_.end() && found->point == point) {
        return found->sequence | (found->twoBytes ? kStoredTwo : kStoredOne);
    }
    return 0;
}

// Returns nothing when all of utf8 is stored, otherwise the offset in utf8 of the first character
// that can't be; bytes then holds what came before it. As bytes is resized before utf8 is read,
// utf8 must not be a view of it.
std::optional<std::size_t> ByteTable::fromUtf8(std::string_view utf8, std::string& bytes) const {
    // A character beyond ASCII has a UTF-8 form of two bytes or more, and a sequence of two at
    // most: the bytes take no more room than the UTF-8, unless ASCII is stored in two.
    bytes.resize(asciiInOneByte_ ? utf8.size() : 2 * utf8.size());
    char* const begin = bytes.data();
    char* out = begin;
    for (std::size_t at = 0; at < utf8.size();) {
        if (at + 8 <= utf8.size() && asciiRuns_.copies(utf8.data() + at)) {
            std::memcpy(out, utf8.data() + at, 8);
            out += 8;
            at += 8;
            continue;
        }
        // A sequence cut short by the end of the text is taken only as far as it goes, which keeps
        // at from passing the end.
        const std::size_t length = std::min(utf8SequenceLength(utf8[at]), utf8.size() - at);
        const std::uint32_t sequence = storedSequence(utf8CodePoint(utf8.substr(at, length)));
        if (sequence == 0) {
            bytes.resize(static_cast<std::size_t>(out - begin));
            return at;
        }
        // The high byte is the lead and goes out first: 0xB0A1 is written as B0, then A1.
        if ((sequence & kStoredTwo) != 0) {
            *out++ = static_cast<char>((sequence >> 8) & 0xFF);
        }
        *out++ = static_cast<char>(sequence & 0xFF);
        at += length;
    }
    bytes.resize(static_cast<std::size_t>(out - begin));
    return std::nullopt;
}

}  // namespace quorvel
