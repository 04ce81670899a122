// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Encodings whose characters are one byte, or a lead byte and one more, with no state: what each
// such sequence decodes to, as a table. ISO-8859-16 (ICU has no converter for it), and Big5,
// Shift_JIS (index_tables.h), KOI8-U, IBM866, windows-874, -1253 and -1255 (ICU's differ from
// browsers') come from the Encoding Standard's own indexes; every other ICU converter of that
// kind (windows-1251, EUC-KR...) is read sequence by sequence once, the first time it is opened.
// A text then converts by lookups, in place of ICU's conversion there and back that every load
// would otherwise pay, with the same characters and the same promise: a sequence is exact only
// where the encoder stores its character as that sequence again.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct UConverter;

namespace quorvel {

class ByteTable {
  public:
    // The table of an encoding read from the standard's own index (the standard's name); none
    // for others.
    static const ByteTable* of(std::string_view encoding);
    // The table of an ICU converter of one- and two-byte sequences without state, made once for
    // each encoding and shared; none for any other kind of converter.
    static std::shared_ptr<const ByteTable> ofConverter(std::string_view encoding,
                                                        UConverter* converter);

    // The bytes as UTF-8; false at a sequence that is no character.
    bool toUtf8(std::string_view bytes, std::string& utf8) const;
    // The bytes as UTF-8, only where each sequence's character is stored as that sequence again.
    bool roundTripUtf8(std::string_view bytes, std::string& utf8) const;
    // Valid UTF-8 as bytes, each character as the one sequence that decodes to it exactly; the
    // offset in the UTF-8 of the first character that has no such sequence.
    std::optional<std::size_t> fromUtf8(std::string_view utf8, std::string& bytes) const;

  private:
    friend class IndexTableBuilder;  // fills the tables of index_tables.h

    static constexpr char32_t kNoCharacter = 0xFFFFFFFF;
    // What a sequence decodes to, and whether its character is stored as it again.
    struct Entry {
        char32_t point = kNoCharacter;
        bool exact = false;
    };
    // A sequence's character as UTF-8, for decoding: its bytes (the unused ones zero), how many
    // there are (none where the sequence is no character), and whether it is exact.
    struct Utf8Form {
        std::array<char, 4> bytes{};
        std::uint8_t length = 0;
        bool exact = false;
    };
    // A character stored exactly, with its sequence (one byte, or lead << 8 | trail).
    struct Stored {
        char32_t point;
        std::uint16_t sequence;
        bool twoBytes;
    };

    ByteTable() = default;
    static std::optional<ByteTable> read(UConverter* converter);
    void index();
    // The form of the sequence at (moving at past it); none where the text ends in a lead.
    const Utf8Form* formAt(std::string_view bytes, std::size_t& at) const;
    // The length of the bytes as UTF-8; none at a sequence that is no character (or, with
    // kExactOnly, not exact).
    template <bool kExactOnly>
    std::optional<std::size_t> decodedLength(std::string_view bytes) const;
    template <bool kExactOnly>
    bool decode(std::string_view bytes, std::string& utf8) const;
    // The one sequence a code point is stored as exactly, as in storedInBmp_; 0 for none.
    std::uint32_t storedSequence(char32_t point) const;

    std::array<Entry, 256> single_{};
    std::array<bool, 256> lead_{};
    // For each lead byte, its 256 trails (empty where the encoding has no lead bytes).
    std::vector<Entry> pairs_;
    // single_ and pairs_ as UTF-8 forms, the same way round.
    std::array<Utf8Form, 256> singleForms_{};
    std::vector<Utf8Form> pairForms_;
    // Runs of ASCII bytes that are each a character of its own, itself and exact, are copied as
    // they are, eight at a time: in most encodings every byte below 0x80 is; IBM's Shift_JIS
    // has a few control codes otherwise.
    class AsciiRuns {
      public:
        // A byte below 0x80 that is not itself; past a few, no run is copied.
        void exclude(unsigned char byte);
        // Whether the eight bytes from at are a run to copy.
        bool copies(const char* at) const {
            std::uint64_t eight = 0;
            std::memcpy(&eight, at, sizeof eight);
            if ((eight & kHighBits) != 0 || count_ > others_.size()) {
                return false;
            }
            for (std::size_t i = 0; i < count_; ++i) {
                const std::uint64_t other = eight ^ others_[i];  // a zero byte where it is
                if (((other - kLowBits) & ~other & kHighBits) != 0) {
                    return false;
                }
            }
            return true;
        }

      private:
        static constexpr std::uint64_t kLowBits = 0x0101010101010101u;
        static constexpr std::uint64_t kHighBits = 0x8080808080808080u;
        std::array<std::uint64_t, 4> others_{};  // each byte excluded, in every lane
        std::size_t count_ = 0;
    };
    AsciiRuns asciiRuns_;
    // Every character below 0x80 is stored in one byte, if at all.
    bool asciiInOneByte_ = true;
    std::vector<Stored> stored_;  // in code point order
    // The same for the Basic Multilingual Plane, by code point: the sequence, with kStoredOne or
    // kStoredTwo set where there is one; the planes above are looked up in stored_.
    static constexpr std::uint32_t kStoredOne = 1u << 16;
    static constexpr std::uint32_t kStoredTwo = 1u << 17;
    std::vector<std::uint32_t> storedInBmp_;
};

}  // namespace quorvel
