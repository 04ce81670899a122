// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "text_decoding.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ustring.h>

#include <optional>

#include "encoding_codec.h"
#include "page_encoding.h"
#include "text_codec.h"

namespace quorvel {
namespace {

// Each byte sequence ICU cannot read becomes U+FFFD, as in browsers (not the SUB character ICU
// stands in for a single-byte encoding).
void replaceWithReplacementCharacter(const void* /*context*/, UConverterToUnicodeArgs* args,
                                     const char* /*bytes*/, int32_t /*length*/,
                                     UConverterCallbackReason reason, UErrorCode* status) {
    if (reason == UCNV_UNASSIGNED || reason == UCNV_ILLEGAL || reason == UCNV_IRREGULAR) {
        static const UChar replacement = 0xFFFD;
        *status = U_ZERO_ERROR;
        ucnv_cbToUWriteUChars(args, &replacement, 1, 0, status);
    }
}

}  // namespace

TextDecoder::TextDecoder(std::string encoding) : encoding_(std::move(encoding)) {
    if (encoding_ == "windows-1252") {
        return;  // decoded here, as the view decodes it, its five unassigned bytes kept
    }
    if (encoding_ != "UTF-8") {
        if (std::optional<EncodingCodec> codec = EncodingCodec::open(encoding_)) {
            codec_ = std::make_unique<EncodingCodec>(std::move(*codec));
        }
    }
    // ICU's UTF-8 stands in one U+FFFD for each longest start of a sequence, as browsers do.
    const std::optional<const char*> name =
        encoding_ == "UTF-8" ? std::optional<const char*>("UTF-8") : icuConverterName(encoding_);
    UErrorCode status = U_ZERO_ERROR;
    substituting_ = name ? ucnv_open(*name, &status) : nullptr;
    if (substituting_ != nullptr) {
        ucnv_setToUCallBack(substituting_, replaceWithReplacementCharacter, nullptr, nullptr,
                            nullptr, &status);
    }
    if (U_FAILURE(status)) {
        ucnv_close(substituting_);
        substituting_ = nullptr;
    }
    if (codec_ == nullptr && substituting_ == nullptr) {
        encoding_ = "windows-1252";
    }
}

TextDecoder::~TextDecoder() {
    ucnv_close(substituting_);
}

std::string TextDecoder::toUtf8(std::string_view bytes) const {
    if (isAscii(bytes)) {
        return std::string(bytes);
    }
    if (encoding_ == "UTF-8" && isValidUtf8(bytes)) {
        return std::string(bytes);
    }
    if (encoding_ == "windows-1252") {
        std::u16string units;
        decodeAppend(bytes, ByteEncoding::Windows1252, units);
        std::string utf8;
        for (std::size_t at = 0; at < units.size(); ++at) {
            char32_t c = units[at];
            if (c >= 0xD800 && c <= 0xDBFF && at + 1 < units.size() && units[at + 1] >= 0xDC00 &&
                units[at + 1] <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (units[++at] - 0xDC00);
            }
            appendUtf8(c, utf8);
        }
        return utf8;
    }
    if (codec_) {
        if (std::optional<std::string> exact = codec_->toUtf8(bytes)) {
            return std::move(*exact);
        }
    }
    if (substituting_ == nullptr) {
        return std::string(bytes);
    }
    std::u16string units(bytes.size() * 2 + 16, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    ucnv_reset(substituting_);
    const int32_t length =
        ucnv_toUChars(substituting_, units.data(), static_cast<int32_t>(units.size()), bytes.data(),
                      static_cast<int32_t>(bytes.size()), &status);
    if (U_FAILURE(status)) {
        return {};
    }
    std::string utf8(static_cast<std::size_t>(length) * 3 + 4, '\0');
    int32_t utf8Length = 0;
    u_strToUTF8WithSub(utf8.data(), static_cast<int32_t>(utf8.size()), &utf8Length, units.data(),
                       length, 0xFFFD, nullptr, &status);
    utf8.resize(U_SUCCESS(status) ? static_cast<std::size_t>(utf8Length) : 0);
    return utf8;
}

}  // namespace quorvel
