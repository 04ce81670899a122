// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What a page's first bytes declare and are found to be, over arbitrary bytes: the XML
// declaration, the meta prescan and the whole detection read only the bytes given, and always
// name an encoding the codec opens; UTF-16 of any bytes decodes to valid UTF-8.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "encoding_codec.h"
#include "fuzz_check.h"
#include "page_encoding.h"
#include "text_codec.h"
#include "utf16_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quorvel;
    const fuzzing::HeapBytes page(std::string_view(reinterpret_cast<const char*>(data), size));

    const auto xml = xmlDeclaredEncoding(page.view());
    const auto meta = declaredEncoding(page.view());
    for (const auto& declared : {xml, meta}) {
        QUORVEL_FUZZ_CHECK(!declared || !declared->empty());
    }
    const PageEncoding found = detectPageEncoding(page.view());
    QUORVEL_FUZZ_CHECK(!found.name.empty() && found.name != "replacement");
    QUORVEL_FUZZ_CHECK(EncodingCodec::open(found.name).has_value());

    for (const bool bigEndian : {false, true}) {
        const std::string utf8 = utf16ToUtf8(page.view(), bigEndian);
        QUORVEL_FUZZ_CHECK(isValidUtf8(utf8));
        // At most three bytes a unit (a pair is four for two), and U+FFFD for an odd byte.
        QUORVEL_FUZZ_CHECK(utf8.size() <= size / 2 * 3 + 3);
    }
    return 0;
}
