// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "encoding_codec.h"

#include <unicode/ucnv.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <array>
#include <stdexcept>
#include <utility>

#include "byte_table.h"
#include "gb18030_table.h"
#include "page_encoding.h"
#include "text_codec.h"
#include "utf16_text.h"

namespace quorvel {

// The encoding's converter and UTF-8's, each stopping at the first thing it cannot convert. A
// conversion resets them first, so one codec serves one conversion at a time.
struct EncodingCodec::Converters {
    UConverter* legacy = nullptr;
    UConverter* utf8 = nullptr;
    // In place of both, for an encoding of one- and two-byte sequences without state: the table
    // made from the standard's index (ISO-8859-16, Big5, Shift_JIS), or the one read from ICU's
    // converter.
    const ByteTable* table = nullptr;
    std::shared_ptr<const ByteTable> readTable;
    // gb18030 and GBK, from the standard's index and ranges.
    const Gb18030Table* gb18030 = nullptr;
    Converters() = default;
    Converters(const Converters&) = delete;
    Converters& operator=(const Converters&) = delete;
    ~Converters() {
        ucnv_close(legacy);
        ucnv_close(utf8);
    }
};

namespace {

UConverter* stoppingConverter(const char* name) {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(name, &status);
    if (U_FAILURE(status)) {
        return nullptr;
    }
    ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    ucnv_setFromUCallBack(converter, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    if (U_FAILURE(status)) {
        ucnv_close(converter);
        return nullptr;
    }
    return converter;
}

// The whole input from one converter's encoding to the other's; false at the first byte sequence
// or character that does not convert.
bool convert(UConverter* to, UConverter* from, std::string_view input, std::string& out) {
    ucnv_reset(to);
    ucnv_reset(from);
    std::array<UChar, 4096> pivot{};
    UChar* pivotSource = pivot.data();
    UChar* pivotTarget = pivot.data();
    const char* source = input.data();
    const char* const sourceLimit = input.data() + input.size();
    out.assign(std::max<std::size_t>(input.size() + input.size() / 2, 64), '\0');
    std::size_t written = 0;
    UBool reset = 1;
    while (true) {
        char* target = out.data() + written;
        UErrorCode status = U_ZERO_ERROR;
        ucnv_convertEx(to, from, &target, out.data() + out.size(), &source, sourceLimit,
                       pivot.data(), &pivotSource, &pivotTarget, pivot.data() + pivot.size(), reset,
                       /*flush=*/1, &status);
        reset = 0;
        written = static_cast<std::size_t>(target - out.data());
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            out.resize(out.size() * 2);
            continue;
        }
        out.resize(written);
        return U_SUCCESS(status) != 0;
    }
}

}  // namespace

bool decodedByCodec(std::string_view encoding) {
    return encoding != "UTF-8" && encoding != "windows-1252" && !encoding.starts_with("UTF-16");
}

EncodingCodec::EncodingCodec(std::string encoding, std::unique_ptr<Converters> converters)
    : encoding_(std::move(encoding)), converters_(std::move(converters)) {}

EncodingCodec::EncodingCodec(EncodingCodec&&) noexcept = default;
EncodingCodec& EncodingCodec::operator=(EncodingCodec&&) noexcept = default;
EncodingCodec::~EncodingCodec() = default;

std::optional<EncodingCodec> EncodingCodec::open(std::string_view encoding) {
    if (const Gb18030Table* gb18030 = Gb18030Table::of(encoding)) {
        auto converters = std::make_unique<Converters>();
        converters->gb18030 = gb18030;
        return EncodingCodec(std::string(encoding), std::move(converters));
    }
    if (const ByteTable* table = ByteTable::of(encoding)) {
        auto converters = std::make_unique<Converters>();
        converters->table = table;
        return EncodingCodec(std::string(encoding), std::move(converters));
    }
    const std::optional<const char*> name = icuConverterName(encoding);
    if (!name) {
        return std::nullopt;
    }
    auto converters = std::make_unique<Converters>();
    converters->legacy = stoppingConverter(*name);
    converters->utf8 = stoppingConverter("UTF-8");
    if (converters->legacy == nullptr || converters->utf8 == nullptr) {
        return std::nullopt;
    }
    converters->readTable = ByteTable::ofConverter(encoding, converters->legacy);
    converters->table = converters->readTable.get();
    return EncodingCodec(std::string(encoding), std::move(converters));
}

std::optional<std::string> EncodingCodec::toUtf8(std::string_view bytes) const {
    std::string utf8;
    if (converters_->table != nullptr || converters_->gb18030 != nullptr) {
        const bool decoded = converters_->table != nullptr
                                 ? converters_->table->toUtf8(bytes, utf8)
                                 : converters_->gb18030->toUtf8(bytes, utf8);
        if (!decoded) {
            return std::nullopt;
        }
        return utf8;
    }
    if (!convert(converters_->utf8, converters_->legacy, bytes, utf8)) {
        return std::nullopt;
    }
    return utf8;
}

std::variant<std::string, EncodingCodec::Unstorable> EncodingCodec::fromUtf8(
    std::string_view utf8) const {
    std::string bytes;
    if (converters_->table != nullptr || converters_->gb18030 != nullptr) {
        const std::optional<std::size_t> at = converters_->table != nullptr
                                                  ? converters_->table->fromUtf8(utf8, bytes)
                                                  : converters_->gb18030->fromUtf8(utf8, bytes);
        if (!at) {
            return bytes;
        }
        const std::string_view before = utf8.substr(0, *at);
        const std::size_t length = std::min(utf8SequenceLength(utf8[*at]), utf8.size() - *at);
        Unstorable unstorable;
        unstorable.character = utf8CodePoint(utf8.substr(*at, length));
        unstorable.line =
            1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
        unstorable.offset = *at;
        return unstorable;
    }
    // Stored only where the bytes read back as the same text: some characters (private-use ones
    // in Big5, say) encode to bytes that decode to others.
    std::string back;
    const auto storesExactly = [&](std::string_view text) {
        return convert(converters_->legacy, converters_->utf8, text, bytes) &&
               convert(converters_->utf8, converters_->legacy, bytes, back) && back == text;
    };
    if (storesExactly(utf8)) {
        return bytes;
    }
    // Found line by line, then character by character in that line: only a failed save pays.
    Unstorable unstorable;
    std::size_t lineStart = 0;
    for (std::size_t line = 1; lineStart <= utf8.size(); ++line) {
        const std::size_t lineEnd = std::min(utf8.find('\n', lineStart), utf8.size());
        const std::string_view text = utf8.substr(lineStart, lineEnd - lineStart);
        if (!storesExactly(text)) {
            for (std::size_t at = 0; at < text.size();) {
                const std::size_t length = std::min(utf8SequenceLength(text[at]), text.size() - at);
                const std::string_view one = text.substr(at, length);
                if (!storesExactly(one)) {
                    unstorable = {utf8CodePoint(one), line, lineStart + at};
                    return unstorable;
                }
                at += length;
            }
            // Only together do the line's characters not convert (a stateful encoding): the line
            // is named, from its start.
            unstorable = {0, line, lineStart};
            return unstorable;
        }
        lineStart = lineEnd + 1;
    }
    return unstorable;
}

std::optional<std::string> EncodingCodec::roundTripUtf8(std::string_view bytes) const {
    if (converters_->table != nullptr || converters_->gb18030 != nullptr) {
        std::string utf8;
        const bool exact = converters_->table != nullptr
                               ? converters_->table->roundTripUtf8(bytes, utf8)
                               : converters_->gb18030->roundTripUtf8(bytes, utf8);
        if (!exact) {
            return std::nullopt;
        }
        return utf8;
    }
    // ICU counts in 32 bits: a bigger text goes the long way, through UTF-8 and back.
    constexpr std::size_t kDirectLimit = std::size_t{1} << 28;
    if (bytes.size() >= kDirectLimit) {
        std::optional<std::string> utf8 = toUtf8(bytes);
        if (!utf8) {
            return std::nullopt;
        }
        const auto back = fromUtf8(*utf8);
        const auto* encoded = std::get_if<std::string>(&back);
        if (encoded == nullptr || *encoded != bytes) {
            return std::nullopt;
        }
        return utf8;
    }
    // Through UTF-16, ICU's own form, once: to it, back from it, and on to UTF-8.
    UConverter* const legacy = converters_->legacy;
    const auto length = static_cast<int32_t>(bytes.size());
    std::u16string utf16(bytes.size() + 16, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    int32_t units = ucnv_toUChars(legacy, utf16.data(), static_cast<int32_t>(utf16.size()),
                                  bytes.data(), length, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        utf16.resize(static_cast<std::size_t>(units) + 1);
        status = U_ZERO_ERROR;
        units = ucnv_toUChars(legacy, utf16.data(), static_cast<int32_t>(utf16.size()),
                              bytes.data(), length, &status);
    }
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    std::string back(bytes.size() + 16, '\0');
    const int32_t backLength = ucnv_fromUChars(
        legacy, back.data(), static_cast<int32_t>(back.size()), utf16.data(), units, &status);
    if (U_FAILURE(status) || backLength != length ||
        std::string_view(back.data(), bytes.size()) != bytes) {
        return std::nullopt;
    }
    std::string utf8(static_cast<std::size_t>(units) * 3, '\0');
    int32_t utf8Length = 0;
    u_strToUTF8(utf8.data(), static_cast<int32_t>(utf8.size()), &utf8Length, utf16.data(), units,
                &status);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    utf8.resize(static_cast<std::size_t>(utf8Length));
    return utf8;
}

bool EncodingCodec::shifts() const {
    return converters_->legacy != nullptr && ucnv_getType(converters_->legacy) == UCNV_ISO_2022;
}

PieceByPieceEncoder::PieceByPieceEncoder(const EncodingCodec& codec)
    : codec_([&] {
          std::optional<EncodingCodec> own = EncodingCodec::open(codec.encoding());
          if (!own) {
              throw std::runtime_error("no converter for " + codec.encoding());
          }
          return std::move(*own);
      }()) {
    if (codec_.shifts()) {
        const std::optional<const char*> name = icuConverterName(codec_.encoding());
        decoder_ = name ? stoppingConverter(*name) : nullptr;
        if (decoder_ == nullptr) {
            throw std::runtime_error("no converter for " + codec_.encoding());
        }
        ucnv_reset(codec_.converters_->legacy);
    }
}

PieceByPieceEncoder::~PieceByPieceEncoder() {
    ucnv_close(decoder_);
}

namespace {

// A stretch of UTF-8 of whole characters as UTF-16, for ICU's converters.
std::u16string utf16Of(std::string_view utf8) {
    std::u16string units(utf16Length(utf8), u'\0');
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    u_strFromUTF8(units.data(), static_cast<int32_t>(units.size()), &length, utf8.data(),
                  static_cast<int32_t>(utf8.size()), &status);
    units.resize(U_SUCCESS(status) ? static_cast<std::size_t>(length) : 0);
    return units;
}

// Units through a converter that keeps its state from call to call; false where one does not
// convert.
bool encodeOn(UConverter* encoder, std::u16string_view units, bool flush, std::string& bytes) {
    const UChar* source = units.data();
    const UChar* const sourceLimit = units.data() + units.size();
    while (true) {
        const std::size_t before = bytes.size();
        bytes.resize(before + units.size() * 4 + 16);
        char* target = bytes.data() + before;
        UErrorCode status = U_ZERO_ERROR;
        ucnv_fromUnicode(encoder, &target, bytes.data() + bytes.size(), &source, sourceLimit,
                         nullptr, static_cast<UBool>(flush), &status);
        bytes.resize(static_cast<std::size_t>(target - bytes.data()));
        if (status != U_BUFFER_OVERFLOW_ERROR) {
            return U_SUCCESS(status) != 0;
        }
    }
}

bool decodeOn(UConverter* decoder, std::string_view bytes, bool flush, std::u16string& units) {
    const char* source = bytes.data();
    const char* const sourceLimit = bytes.data() + bytes.size();
    while (true) {
        const std::size_t before = units.size();
        units.resize(before + bytes.size() + 16);
        UChar* target = units.data() + before;
        UErrorCode status = U_ZERO_ERROR;
        ucnv_toUnicode(decoder, &target, units.data() + units.size(), &source, sourceLimit, nullptr,
                       static_cast<UBool>(flush), &status);
        units.resize(static_cast<std::size_t>(target - units.data()));
        if (status != U_BUFFER_OVERFLOW_ERROR) {
            return U_SUCCESS(status) != 0;
        }
    }
}

}  // namespace

// A stretch at a time, so that ICU's 32-bit counts hold whatever the piece; each stretch is read
// back from the bytes it gave, in the state the earlier ones left, and must give its text again.
bool PieceByPieceEncoder::encodeShifting(std::string_view utf8, std::string& bytes) {
    constexpr std::size_t kStretch = std::size_t{1} << 20;
    UConverter* const encoder = codec_.converters_->legacy;
    std::size_t written = 0;
    for (std::size_t from = 0; from < utf8.size();) {
        std::size_t to = std::min(utf8.size(), from + kStretch);
        while (to < utf8.size() && (static_cast<unsigned char>(utf8[to]) & 0xC0) == 0x80) {
            ++to;
        }
        const std::u16string units = utf16Of(utf8.substr(from, to - from));
        std::u16string back;
        if (!encodeOn(encoder, units, false, bytes) ||
            !decodeOn(decoder_, std::string_view(bytes).substr(written), false, back) ||
            back != units) {
            return false;
        }
        written = bytes.size();
        from = to;
    }
    // Whether it is back in the first set: what a copy would write to return there.
    UErrorCode status = U_ZERO_ERROR;
    UConverter* const copy = ucnv_clone(encoder, &status);
    std::string returning;
    inFirstSet_ =
        U_SUCCESS(status) != 0 && encodeOn(copy, {}, true, returning) && returning.empty();
    ucnv_close(copy);
    return true;
}

std::variant<std::string, EncodingCodec::Unstorable> PieceByPieceEncoder::next(
    std::string_view utf8) {
    if (inFirstSet_ && readsAsAscii(utf8)) {
        return std::string(utf8);
    }
    if (!codec_.shifts()) {
        return codec_.fromUtf8(utf8);
    }
    std::string bytes;
    if (encodeShifting(utf8, bytes)) {
        return bytes;
    }
    // The character is found as a text of its own would find it; where that stores it, it is
    // only after what came before that it does not.
    inFirstSet_ = false;
    const auto alone = EncodingCodec::open(codec_.encoding());
    if (alone) {
        auto found = alone->fromUtf8(utf8);
        if (std::holds_alternative<EncodingCodec::Unstorable>(found)) {
            return found;
        }
    }
    return EncodingCodec::Unstorable{0, 1, 0};
}

std::string PieceByPieceEncoder::end() {
    std::string bytes;
    if (codec_.shifts() && !inFirstSet_) {
        std::u16string back;
        if (!encodeOn(codec_.converters_->legacy, {}, true, bytes) ||
            !decodeOn(decoder_, bytes, true, back) || !back.empty()) {
            throw std::logic_error("the encoder could not return to its first set");
        }
    }
    inFirstSet_ = true;
    return bytes;
}

}  // namespace quorvel
