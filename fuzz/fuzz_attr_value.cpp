// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

// ExtractAttrValue over arbitrary lines with keys such as the callers pass (upper-case text
// ending with a double quote): the line is cut right after the first match of the key in any
// letter case, or left alone; the value is the cut line up to its next double quote, in place.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "link_conversion.h"

namespace {

char upper(char c) {
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

// Where key (upper case) first matches text upper-cased, compared a byte at a time.
std::size_t naiveFind(std::string_view text, std::string_view key) {
    for (std::size_t at = 0; at + key.size() <= text.size(); ++at) {
        std::size_t i = 0;
        while (i < key.size() && upper(text[at + i]) == key[i]) {
            ++i;
        }
        if (i == key.size()) {
            return at;
        }
    }
    return std::string_view::npos;
}

bool within(std::string_view inner, std::string_view outer) {
    return inner.data() >= outer.data() &&
           inner.data() + inner.size() <= outer.data() + outer.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    std::string key;
    switch (input.ConsumeIntegralInRange<int>(0, 3)) {
        case 0:
            key = "HREF=\"";
            break;
        case 1:
            key = "ALT=\"";
            break;
        case 2:
            key = "SRC=\"";
            break;
        default: {
            // Letters and a few other bytes of attribute names, none at all making the key a
            // lone quote.
            static constexpr std::string_view kKeyBytes = "ABCDEFGHIJKLMNOPQRSTUVWXYZ=-:&;";
            const int length = input.ConsumeIntegralInRange<int>(0, 6);
            for (int i = 0; i < length; ++i) {
                key.push_back(
                    kKeyBytes[input.ConsumeIntegralInRange<std::size_t>(0, kKeyBytes.size() - 1)]);
            }
            key.push_back('"');
        }
    }
    // On the heap, so that a read past the line's end is caught.
    const quorvel::fuzzing::HeapBytes text(input.ConsumeRemainingBytesAsString());
    const std::string_view original = text.view();

    std::string_view line = original;
    const std::string_view value = quorvel::ExtractAttrValue(key, line);

    const std::size_t at = naiveFind(original, key);
    if (at == std::string_view::npos) {
        QUORVEL_FUZZ_CHECK(line.data() == original.data() && line.size() == original.size());
        QUORVEL_FUZZ_CHECK(value.empty());
        return 0;
    }
    const std::size_t cut = at + key.size();
    QUORVEL_FUZZ_CHECK(line.data() == original.data() + cut);
    QUORVEL_FUZZ_CHECK(line.size() == original.size() - cut);
    QUORVEL_FUZZ_CHECK(value.find('"') == std::string_view::npos);
    const std::size_t quote = line.find('"');
    if (quote == std::string_view::npos) {
        QUORVEL_FUZZ_CHECK(value.empty());
    } else {
        QUORVEL_FUZZ_CHECK(value.size() == quote);
        if (!value.empty()) {
            QUORVEL_FUZZ_CHECK(value.data() == line.data());
            QUORVEL_FUZZ_CHECK(within(value, line));
        }
    }
    return 0;
}
