// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Big5, Shift_JIS, gb18030, GBK and a few single-byte encodings are read from the Encoding
// Standard's own indexes: checked here against the index files themselves, read as the standard's
// decoders and encoders read them, on every byte, every pair and every four-byte sequence.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iomanip>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "encoding_codec.h"
#include "text_codec.h"

namespace quorvel {
namespace {

using Index = std::map<std::uint32_t, char32_t>;

// A row is a decimal pointer, then a code point in hex; whatever follows on the line is ignored. A
// file that does not open is recorded as a failure and gives an empty index, since a function that
// returns a value cannot use ASSERT.
Index readIndex(const std::string& name) {
    std::ifstream in(std::string(QUORVEL_WHATWG_INDEX_DIR) + "/whatwg-index-" + name + ".txt");
    EXPECT_TRUE(in.is_open()) << name;
    Index index;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream row(line);
        std::uint32_t pointer = 0;
        std::string point;
        row >> pointer >> point;
        // Base 16 accepts the 0x prefix, so "0x20AC" gives 0x20AC.
        index[pointer] = static_cast<char32_t>(std::stoul(point, nullptr, 16));
    }
    return index;
}

// A pointer the index has no row for is a hole, which the decoders pass on as no character.
std::optional<char32_t> at(const Index& index, std::uint32_t pointer) {
    const auto found = index.find(pointer);
    return found == index.end() ? std::nullopt : std::optional<char32_t>(found->second);
}

// Each code point's pointer: the lowest of those kept, or the highest for the code points named.
std::unordered_map<char32_t, std::uint32_t> pointers(const Index& index,
                                                     const std::function<bool(std::uint32_t)>& keep,
                                                     const std::vector<char32_t>& last = {}) {
    std::unordered_map<char32_t, std::uint32_t> found;
    for (const auto& [pointer, point] : index) {  // in pointer order
        // This leans on the map's ascending order: the first pointer seen is the lowest, and a
        // code point in last is overwritten until the highest remains. If pointers 10 and 20 hold
        // the same point, 10 is kept, or 20 when the point is in last.
        if (keep(pointer) &&
            (!found.contains(point) || std::find(last.begin(), last.end(), point) != last.end())) {
            found[point] = pointer;
        }
    }
    return found;
}

// Each value is cut to one byte, so callers must pass values below 256.
std::string bytesOf(std::initializer_list<std::uint32_t> values) {
    std::string bytes;
    for (const std::uint32_t value : values) {
        bytes += static_cast<char>(value);
    }
    return bytes;
}

// What a decoder gives: the character of the sequence the bytes start with, and its length.
using Decoded = std::optional<std::pair<char32_t, std::size_t>>;
Decoded character(char32_t point, std::size_t length) {
    return std::pair<char32_t, std::size_t>(point, length);
}

// One encoding as the standard has it: its decoder and its encoder.
class Standard {
  public:
    virtual ~Standard() = default;
    // The bytes must not be empty, as the decoders read the first one unchecked. No value stands
    // for a malformed sequence and for one cut short alike.
    virtual Decoded decode(std::string_view bytes) const = 0;
    // No value means the encoder has no bytes for the character; expectAsTheStandard() then falls
    // back on the first sequence that decodes to it.
    virtual std::optional<std::string> encode(char32_t point) const = 0;
};

// The step through unsigned char keeps a byte such as E9 from being widened as a negative number
// and printed as FFFFFFE9. The width holds for one output only, so it is set again for each byte.
std::string hex(const std::string& bytes) {
    std::ostringstream out;
    for (const char byte : bytes) {
        out << std::hex << std::uppercase << std::setw(2) << std::setfill('0')
            << static_cast<int>(static_cast<unsigned char>(byte));
    }
    return out.str();
}

// Each text of the list through the codec against the standard: the characters it decodes to,
// and exact only where every sequence's character is encoded as that sequence again or, where
// the encoder has none for it, the sequence is the first of one or two bytes that decodes to it.
void expectAsTheStandard(const char* encoding, const Standard& standard,
                         const std::vector<std::string>& texts) {
    SCOPED_TRACE(encoding);
    const auto codec = EncodingCodec::open(encoding);
    ASSERT_TRUE(codec.has_value());
    // This needs a pass of its own before any comparison, as a sequence is judged against the
    // earliest one in the list. try_emplace keeps that earliest one, so the order of texts
    // matters: single bytes first, then pairs ascending.
    std::unordered_map<char32_t, std::string> firstOf;
    for (const std::string& text : texts) {
        const auto decoded = standard.decode(text);
        if (text.size() <= 2 && decoded && decoded->second == text.size()) {
            firstOf.try_emplace(decoded->first, text);
        }
    }
    std::size_t differing = 0;
    for (const std::string& text : texts) {
        // Starts as an empty string, not as no value: the loop runs only while there is one, and a
        // failed decode takes it away for the whole text.
        std::optional<std::string> utf8 = std::string();
        bool exact = true;
        for (std::size_t from = 0; utf8 && from < text.size();) {
            const std::string_view rest = std::string_view(text).substr(from);
            const auto decoded = standard.decode(rest);
            if (!decoded) {
                utf8.reset();
                break;
            }
            const std::string sequence(rest.substr(0, decoded->second));
            const std::optional<std::string> encoded = standard.encode(decoded->first);
            // at() throws when a character has neither an encoding nor a short sequence in the
            // list, so the list must hold the one- and two-byte sequences of the encoding. The
            // pair 80 41 is read as two sequences: in GBK both come back, while the gb18030
            // encoder gives no 80 for U+20AC, so there the text is not exact.
            exact = exact && (encoded ? *encoded : firstOf.at(decoded->first)) == sequence;
            appendUtf8(decoded->first, *utf8);
            from += decoded->second;
        }
        const std::optional<std::string> roundTrip = codec->roundTripUtf8(text);
        // exact may still be true when decoding stopped at a bad sequence, so it counts only
        // together with utf8.
        const bool same = codec->toUtf8(text) == utf8 && roundTrip.has_value() == (utf8 && exact);
        // The count goes up for every difference, but only the first five are printed, which keeps
        // a broken table from flooding the log.
        if (!same && differing++ < 5) {
            ADD_FAILURE() << hex(text) << ": the standard gives " << utf8.value_or("(none)")
                          << (utf8 && exact ? ", exact" : "");
        }
        // Whatever the standard says of the text, once the codec claims that it comes back,
        // encoding the result must give these very bytes.
        if (roundTrip) {
            const auto back = codec->fromUtf8(*roundTrip);
            if (!std::holds_alternative<std::string>(back) || std::get<std::string>(back) != text) {
                ADD_FAILURE() << hex(text) << " is not stored as itself";
            }
        }
    }
    EXPECT_EQ(differing, 0u);
}

// Every byte, and every pair that starts past ASCII.
std::vector<std::string> bytesAndPairs() {
    // Gives 256 single bytes and 128 * 256 pairs, 33024 texts. Pairs with an ASCII first byte are
    // left out, since that byte is a character by itself in these encodings.
    std::vector<std::string> texts;
    for (std::uint32_t first = 0; first < 256; ++first) {
        texts.push_back(bytesOf({first}));
    }
    for (std::uint32_t first = 0x80; first < 256; ++first) {
        for (std::uint32_t second = 0; second < 256; ++second) {
            texts.push_back(bytesOf({first, second}));
        }
    }
    return texts;
}

class Big5 : public Standard {
  public:
    Decoded decode(std::string_view bytes) const override {
        const auto lead = static_cast<unsigned char>(bytes[0]);
        if (lead < 0x80) {
            return character(lead, 1);
        }
        if (lead < 0x81 || lead > 0xFE || bytes.size() < 2) {
            return std::nullopt;
        }
        const auto trail = static_cast<unsigned char>(bytes[1]);
        if ((trail < 0x40 || trail > 0x7E) && (trail < 0xA1 || trail > 0xFE)) {
            return std::nullopt;
        }
        // A lead has 157 trails: 63 from 40 to 7E and 94 from A1 to FE, the second run moved down
        // to follow the first. A4 A4 gives 35 * 157 + 164 - 98 = 5561.
        const std::uint32_t pointer = (lead - 0x81u) * 157 + trail - (trail < 0x7F ? 0x40u : 0x62u);
        // Four pairs decode to two characters, a letter and a combining mark, which no encoder
        // gives back: the table takes them for no character, so that their bytes are kept.
        if (pointer == 1133 || pointer == 1135 || pointer == 1164 || pointer == 1166) {
            return std::nullopt;
        }
        const std::optional<char32_t> point = at(index_, pointer);
        return point ? character(*point, 2) : std::nullopt;
    }

    std::optional<std::string> encode(char32_t point) const override {
        if (point < 0x80) {
            return bytesOf({point});
        }
        const auto found = encoderPointers_.find(point);
        if (found == encoderPointers_.end()) {
            return std::nullopt;
        }
        // Undoes the decoder's sum: 5561 is 35 * 157 + 66, so the lead is 81 + 35 = A4 in hex, and
        // 66, being past the first 63 trails, gets 0x62 added and is A4 too.
        const std::uint32_t trail = found->second % 157;
        return bytesOf({found->second / 157 + 0x81, trail + (trail < 0x3F ? 0x40 : 0x62)});
    }

  private:
    // Must be declared before encoderPointers_, whose initializer reads it; members are
    // initialized in the order of their declaration.
    Index index_ = readIndex("big5");
    // The encoder leaves out the HKSCS rows below lead A1.
    std::unordered_map<char32_t, std::uint32_t> encoderPointers_ =
        pointers(index_, [](std::uint32_t pointer) { return pointer >= (0xA1 - 0x81) * 157; },
                 {0x2550, 0x255E, 0x2561, 0x256A, 0x5341, 0x5345});
};

class ShiftJis : public Standard {
  public:
    Decoded decode(std::string_view bytes) const override {
        const auto lead = static_cast<unsigned char>(bytes[0]);
        if (lead <= 0x80) {
            return character(lead, 1);
        }
        // A katakana byte stands alone: A1 is U+FF61 and DF is U+FF9F. It has to be taken before
        // the lead check below, which refuses the whole gap between 9F and E0.
        if (lead >= 0xA1 && lead <= 0xDF) {
            return character(0xFF61 - 0xA1 + lead, 1);
        }
        if ((lead > 0x9F && lead < 0xE0) || lead > 0xFC || bytes.size() < 2) {
            return std::nullopt;
        }
        const auto trail = static_cast<unsigned char>(bytes[1]);
        if ((trail < 0x40 || trail > 0x7E) && (trail < 0x80 || trail > 0xFC)) {
            return std::nullopt;
        }
        // A lead has 188 trails, 40 to 7E and 80 to FC. Leads E0 and up follow straight on 9F: 9F
        // is row 30 and E0 is row 31. The bytes 93 FA give 18 * 188 + 250 - 65 = 3569.
        const std::uint32_t pointer =
            (lead - (lead < 0xA0 ? 0x81u : 0xC1u)) * 188 + trail - (trail < 0x7F ? 0x40u : 0x41u);
        // Ten rows of 188, leads F0 to F9, are computed and not looked up: F0 40 is U+E000 and the
        // last is U+E757. encode() has no such branch, so for a point missing from the index the
        // first pair that decodes to it counts as its bytes.
        if (pointer >= 8836 && pointer <= 10715) {
            return character(0xE000 - 8836 + pointer, 2);
        }
        const std::optional<char32_t> point = at(index_, pointer);
        return point ? character(*point, 2) : std::nullopt;
    }

    std::optional<std::string> encode(char32_t point) const override {
        if (point <= 0x80) {
            return bytesOf({point});
        }
        // One way only: the bytes 5C and 7E decode to the ASCII characters of the same value, so
        // neither of these two comes back as itself.
        if (point == 0xA5 || point == 0x203E) {
            return bytesOf({point == 0xA5 ? 0x5Cu : 0x7Eu});
        }
        if (point >= 0xFF61 && point <= 0xFF9F) {
            return bytesOf({point - 0xFF61 + 0xA1});
        }
        // U+2212 is looked up under U+FF0D and so shares its bytes.
        const auto found = encoderPointers_.find(point == 0x2212 ? 0xFF0D : point);
        if (found == encoderPointers_.end()) {
            return std::nullopt;
        }
        const std::uint32_t lead = found->second / 188;
        const std::uint32_t trail = found->second % 188;
        return bytesOf({lead + (lead < 0x1F ? 0x81 : 0xC1), trail + (trail < 0x3F ? 0x40 : 0x41)});
    }

  private:
    Index index_ = readIndex("jis0208");
    // The pointers left out are the three rows of leads ED to EF. A character also stored
    // elsewhere is encoded from there, so ED 40 decodes but is not exact.
    std::unordered_map<char32_t, std::uint32_t> encoderPointers_ =
        pointers(index_, [](std::uint32_t pointer) { return pointer < 8272 || pointer > 8835; });
};

class Gb18030 : public Standard {
  public:
    explicit Gb18030(bool gbk) : gbk_(gbk) {
        // The body runs after the members are initialized, so ranges_ is already filled here.
        for (const auto& [pointer, point] : ranges_) {
            rangesByPoint_[point] = pointer;
        }
    }

    Decoded decode(std::string_view bytes) const override {
        const auto lead = static_cast<unsigned char>(bytes[0]);
        if (lead < 0x80) {
            return character(lead, 1);
        }
        // Both encodings read a lone 80 as U+20AC, but only GBK's encoder gives it back.
        if (lead == 0x80) {
            return character(0x20AC, 1);
        }
        if (lead == 0xFF || bytes.size() < 2) {
            return std::nullopt;
        }
        const auto second = static_cast<unsigned char>(bytes[1]);
        // A digit as second byte settles that the sequence has four bytes, as no two-byte trail
        // lies below 40.
        if (second >= 0x30 && second <= 0x39) {
            return decodeFour(bytes);
        }
        if ((second < 0x40 || second > 0x7E) && (second < 0x80 || second > 0xFE)) {
            return std::nullopt;
        }
        // A lead has 190 trails, 40 to 7E and 80 to FE. D6 D0 gives 85 * 190 + 208 - 65 = 16293,
        // and encode() splits that into 85 and 143 and arrives at D6 D0 again.
        const std::uint32_t pointer =
            (lead - 0x81u) * 190 + second - (second < 0x7F ? 0x40u : 0x41u);
        const std::optional<char32_t> point = at(index_, pointer);
        return point ? character(*point, 2) : std::nullopt;
    }

    std::optional<std::string> encode(char32_t point) const override {
        if (point < 0x80) {
            return bytesOf({point});
        }
        // Refused before the lookups below, which would otherwise go on to find bytes for it.
        if (point == 0xE5E5) {
            return std::nullopt;
        }
        if (gbk_ && point == 0x20AC) {
            return bytesOf({0x80});
        }
        // Looked up before the index and the ranges, so that these points get their fixed pairs
        // and not whatever the later steps would work out.
        if (const auto found = kPrivateUse.find(point); found != kPrivateUse.end()) {
            return found->second;
        }
        if (const auto found = encoderPointers_.find(point); found != encoderPointers_.end()) {
            const std::uint32_t trail = found->second % 190;
            return bytesOf({found->second / 190 + 0x81, trail + (trail < 0x3F ? 0x40 : 0x41)});
        }
        // GBK's own encoder stops here: the program stores such a character as gb18030's four
        // bytes, which is what GBK pages with them hold.
        std::uint32_t pointer = 7457;
        if (point != 0xE7C7) {
            // upper_bound() finds the first range past the point, so the one before it is the
            // range that holds it. The first range has to start at or below the lowest point that
            // gets here, or there would be nothing before it.
            const auto range = std::prev(rangesByPoint_.upper_bound(point));
            pointer = range->second + point - range->first;
        }
        // The pointer is split into digits of mixed size, the last byte counting 10, the third 126
        // and the second 10, hence 1260 and 12600. U+10000 has pointer 189000, which is 15 * 12600
        // and gives 90 30 81 30.
        return bytesOf({pointer / 12600 + 0x81, pointer / 1260 % 10 + 0x30,
                        pointer / 10 % 126 + 0x81, pointer % 10 + 0x30});
    }

  private:
    // decode() has already checked the first two bytes; only the length and the last two are left
    // to check.
    Decoded decodeFour(std::string_view bytes) const {
        if (bytes.size() < 4) {
            return std::nullopt;
        }
        const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
        if (byte(2) < 0x81 || byte(2) > 0xFE || byte(3) < 0x30 || byte(3) > 0x39) {
            return std::nullopt;
        }
        const std::uint32_t pointer = (byte(0) - 0x81u) * 12600 + (byte(1) - 0x30u) * 1260 +
                                      (byte(2) - 0x81u) * 10 + byte(3) - 0x30u;
        // The ranges have a gap between 39419 and 189000, which a plain range lookup would fill
        // with wrong characters. The upper end, 1237575, is 189000 + 0xFFFFF, the pointer of
        // U+10FFFF.
        if ((pointer > 39419 && pointer < 189000) || pointer > 1237575) {
            return std::nullopt;
        }
        // Handled apart from the ranges on both sides: 81 35 F4 37 is pointer 7457 and reads as
        // U+E7C7, and encode() starts from the same number for that point.
        if (pointer == 7457) {
            return character(0xE7C7, 4);
        }
        const auto range = std::prev(ranges_.upper_bound(pointer));
        return character(range->second + pointer - range->first, 4);
    }

    // Used for encoding only. Decoding goes by the index, so a pair here may read as another
    // character, as A6 D9 now reads as U+FE10.
    inline static const std::map<char32_t, std::string> kPrivateUse = {
        {0xE78D, "\xA6\xD9"}, {0xE78E, "\xA6\xDA"}, {0xE78F, "\xA6\xDB"}, {0xE790, "\xA6\xDC"},
        {0xE791, "\xA6\xDD"}, {0xE792, "\xA6\xDE"}, {0xE793, "\xA6\xDF"}, {0xE794, "\xA6\xEC"},
        {0xE795, "\xA6\xED"}, {0xE796, "\xA6\xF3"}, {0xE81E, "\xFE\x59"}, {0xE826, "\xFE\x61"},
        {0xE82B, "\xFE\x66"}, {0xE82C, "\xFE\x67"}, {0xE832, "\xFE\x6D"}, {0xE843, "\xFE\x7E"},
        {0xE854, "\xFE\x90"}, {0xE864, "\xFE\xA0"},
    };
    bool gbk_;
    Index index_ = readIndex("gb18030");
    Index ranges_ = readIndex("gb18030-ranges");
    // The same type as the other two but turned round: the keys are code points and the values
    // pointers, so that encode() can search by character.
    Index rangesByPoint_;
    // No pointer is left out, so a character the index holds twice is encoded from its lowest one.
    std::unordered_map<char32_t, std::uint32_t> encoderPointers_ =
        pointers(index_, [](std::uint32_t) { return true; });
};

TEST(IndexTables, readBig5AsTheStandardsIndex) {
    expectAsTheStandard("Big5", Big5(), bytesAndPairs());
}

TEST(IndexTables, readShiftJisAsTheStandardsIndex) {
    expectAsTheStandard("Shift_JIS", ShiftJis(), bytesAndPairs());
}

TEST(IndexTables, readGb18030AndGbkAsTheStandardsIndexAndRanges) {
    std::vector<std::string> texts = bytesAndPairs();
    // Adds 126 * 10 * 126 * 10 = 1587600 sequences, including those in the gap of the ranges,
    // which must fail to decode.
    for (std::uint32_t first = 0x81; first <= 0xFE; ++first) {
        for (std::uint32_t second = 0x30; second <= 0x39; ++second) {
            for (std::uint32_t third = 0x81; third <= 0xFE; ++third) {
                for (std::uint32_t fourth = 0x30; fourth <= 0x39; ++fourth) {
                    texts.push_back(bytesOf({first, second, third, fourth}));
                }
            }
        }
    }
    expectAsTheStandard("gb18030", Gb18030(false), texts);
    // The same texts serve again, as the two differ here only in how U+20AC is encoded.
    expectAsTheStandard("GBK", Gb18030(true), texts);
}

// A single-byte encoding: ASCII below 0x80, the index above it; each character stored as the
// first byte that reads as it. Every single-byte encoding of the standard: those made from its
// index, and those read from ICU's converters, which a new ICU could change.
TEST(IndexTables, readSingleByteEncodingsAsTheStandardsIndex) {
    // The codec's name, then the name in the index file. ISO-8859-8-I has no file of its own and
    // is checked against that of ISO-8859-8.
    const std::pair<const char*, const char*> encodings[] = {
        {"ISO-8859-16", "iso-8859-16"},
        {"IBM866", "ibm866"},
        {"KOI8-U", "koi8-u"},
        {"windows-874", "windows-874"},
        {"windows-1253", "windows-1253"},
        {"windows-1255", "windows-1255"},
        {"ISO-8859-2", "iso-8859-2"},
        {"ISO-8859-3", "iso-8859-3"},
        {"ISO-8859-4", "iso-8859-4"},
        {"ISO-8859-5", "iso-8859-5"},
        {"ISO-8859-6", "iso-8859-6"},
        {"ISO-8859-7", "iso-8859-7"},
        {"ISO-8859-8", "iso-8859-8"},
        {"ISO-8859-8-I", "iso-8859-8"},
        {"ISO-8859-10", "iso-8859-10"},
        {"ISO-8859-13", "iso-8859-13"},
        {"ISO-8859-14", "iso-8859-14"},
        {"ISO-8859-15", "iso-8859-15"},
        {"KOI8-R", "koi8-r"},
        {"macintosh", "macintosh"},
        {"windows-1250", "windows-1250"},
        {"windows-1251", "windows-1251"},
        {"windows-1252", "windows-1252"},
        {"windows-1254", "windows-1254"},
        {"windows-1256", "windows-1256"},
        {"windows-1257", "windows-1257"},
        {"windows-1258", "windows-1258"},
        {"x-mac-cyrillic", "x-mac-cyrillic"},
    };
    for (const auto& [encoding, file] : encodings) {
        SCOPED_TRACE(encoding);
        const Index index = readIndex(file);
        // Stops here because an empty index would make each byte past ASCII look like a hole, with
        // a failure reported for every one.
        ASSERT_FALSE(index.empty());
        const auto codec = EncodingCodec::open(encoding);
        ASSERT_TRUE(codec.has_value());
        std::unordered_map<char32_t, std::uint32_t> firstByte;
        for (std::uint32_t byte = 0; byte < 256; ++byte) {
            // The index counts from byte 80, so pointer 0 is that byte: in windows-1252 it holds
            // U+20AC.
            const std::optional<char32_t> point =
                byte < 0x80 ? std::optional<char32_t>(byte) : at(index, byte - 0x80);
            const std::string bytes = bytesOf({byte});
            if (!point) {
                EXPECT_FALSE(codec->toUtf8(bytes).has_value()) << "byte " << byte;
                continue;
            }
            std::string utf8;
            appendUtf8(*point, utf8);
            EXPECT_EQ(codec->toUtf8(bytes).value_or("(none)"), utf8) << "byte " << byte;
            // Bytes are taken in ascending order, so emplace() succeeds only for the lowest byte
            // of a character. A later byte with the same character decodes but must not
            // round-trip, and the character is stored as the lower byte.
            const bool first = firstByte.emplace(*point, byte).second;
            EXPECT_EQ(codec->roundTripUtf8(bytes).has_value(), first) << "byte " << byte;
            const auto stored = codec->fromUtf8(utf8);
            ASSERT_TRUE(std::holds_alternative<std::string>(stored)) << "byte " << byte;
            EXPECT_EQ(std::get<std::string>(stored), bytesOf({firstByte[*point]}));
        }
    }
}

// The view reads a list that is no UTF-8 as windows-1252 on its own, every byte a character and
// back, as the standard's index has it (its five holes being the C1 controls of the same value).
TEST(IndexTables, theViewsWindows1252IsTheStandards) {
    const Index index = readIndex("windows-1252");
    // A full index of 128 rows is required first, because index.at() below throws on a missing
    // pointer.
    ASSERT_EQ(index.size(), 128U);
    for (std::uint32_t byte = 0; byte < 256; ++byte) {
        std::string utf8;
        appendUtf8(byte < 0x80 ? char32_t(byte) : index.at(byte - 0x80), utf8);
        const std::string bytes = bytesOf({byte});
        EXPECT_EQ(windows1252ToUtf8(bytes), utf8) << "byte " << byte;
        std::string back;
        EXPECT_TRUE(utf8ToWindows1252(utf8, back)) << "byte " << byte;
        EXPECT_EQ(back, bytes) << "byte " << byte;
    }
}

}  // namespace
}  // namespace quorvel
