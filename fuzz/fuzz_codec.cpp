// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The codec's promises over arbitrary bytes, in each kind of encoding a list is shown decoded
// from (single-byte through ICU and through the standard's index, multi-byte, stateful): what it
// calls exact comes back byte for byte, decoded and encoded again; whatever it decodes is valid
// UTF-8; and where it encodes a text, decoding that gives the text again.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <variant>

#include "encoding_codec.h"
#include "fuzz_check.h"
#include "text_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quorvel;
    static constexpr const char* kEncodings[] = {
        "windows-1251", "KOI8-U", "x-mac-cyrillic", "ISO-8859-16", "Shift_JIS",   "EUC-JP",
        "gb18030",      "GBK",    "Big5",           "EUC-KR",      "ISO-2022-JP", "IBM866",
    };
    if (size == 0) {
        return 0;
    }
    const char* encoding = kEncodings[data[0] % std::size(kEncodings)];
    const fuzzing::HeapBytes bytes(
        std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
    const auto codec = EncodingCodec::open(encoding);
    QUORVEL_FUZZ_CHECK(codec.has_value());

    if (const auto exact = codec->roundTripUtf8(bytes.view())) {
        QUORVEL_FUZZ_CHECK(isValidUtf8(*exact));
        const auto back = codec->fromUtf8(*exact);
        QUORVEL_FUZZ_CHECK(std::holds_alternative<std::string>(back));
        QUORVEL_FUZZ_CHECK(std::get<std::string>(back) == bytes.view());
    }
    if (const auto decoded = codec->toUtf8(bytes.view())) {
        QUORVEL_FUZZ_CHECK(isValidUtf8(*decoded));
    }
    // The same bytes read as UTF-8 text (where they are) and stored in the encoding.
    if (isValidUtf8(bytes.view())) {
        const auto stored = codec->fromUtf8(bytes.view());
        if (const auto* encoded = std::get_if<std::string>(&stored)) {
            QUORVEL_FUZZ_CHECK(codec->toUtf8(*encoded).value_or("(none)") == bytes.view());
        } else {
            const auto& unstorable = std::get<EncodingCodec::Unstorable>(stored);
            QUORVEL_FUZZ_CHECK(unstorable.offset <= bytes.view().size());
            QUORVEL_FUZZ_CHECK(unstorable.line >= 1);
        }
    }
    return 0;
}
