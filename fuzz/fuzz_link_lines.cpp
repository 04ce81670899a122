// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Link lines made of arbitrary records: one maker reused over all the records must give what a
// fresh conversion of each record gives, and every link line must be "address<separator>text"
// with the record's href address, the only records left out being those without a usable one.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "link_conversion.h"

namespace {

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') {
            c = char(c - 'a' + 'A');
        }
    }
    return out;
}

bool containsIgnoringCase(std::string_view text, std::string_view upperPattern) {
    return upper(text).find(upperPattern) != std::string::npos;
}

// Every "&nbsp;", in any letter case, as one space, left to right.
std::string withSpaces(std::string_view record) {
    const std::string upperRecord = upper(record);
    std::string out;
    std::size_t from = 0;
    for (std::size_t at = upperRecord.find("&NBSP;"); at != std::string::npos;
         at = upperRecord.find("&NBSP;", from)) {
        out.append(record.substr(from, at - from)).append(" ");
        from = at + 6;
    }
    out.append(record.substr(from));
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    // The two editions' separators, or a few arbitrary bytes.
    std::string separator;
    switch (input.ConsumeIntegralInRange<int>(0, 2)) {
        case 0:
            separator = " , ";
            break;
        case 1:
            separator = ",";
            break;
        default:
            separator = input.ConsumeBytesAsString(input.ConsumeIntegralInRange<std::size_t>(0, 3));
    }
    const std::string text = input.ConsumeRemainingBytesAsString();
    std::vector<std::string> records;
    std::size_t from = 0;
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', from)) {
        records.push_back(text.substr(from, at - from));
        from = at + 1;
    }
    records.push_back(text.substr(from));

    quorvel::LinkLineMaker maker(separator);
    for (const std::string& recordText : records) {
        // On the heap, so that a read past the record's end is caught.
        const quorvel::fuzzing::HeapBytes heapRecord(recordText);
        const std::string_view record = heapRecord.view();
        const std::optional<std::string_view> reused = maker(record);
        const std::optional<std::string> fresh = quorvel::linkLineFromRecord(record, separator);
        QUORVEL_FUZZ_CHECK(reused.has_value() == fresh.has_value());

        const std::string line = withSpaces(record);
        std::string_view afterHref = line;
        const std::string_view address = quorvel::ExtractAttrValue("HREF=\"", afterHref);
        const bool usable = containsIgnoringCase(line, "<A") && !address.empty() &&
                            containsIgnoringCase(address, "HTTP");
        QUORVEL_FUZZ_CHECK(fresh.has_value() == usable);
        if (!fresh) {
            continue;
        }
        QUORVEL_FUZZ_CHECK(*reused == *fresh);
        const std::string_view linkLine = *fresh;
        QUORVEL_FUZZ_CHECK(linkLine.substr(0, address.size()) == address);
        QUORVEL_FUZZ_CHECK(linkLine.substr(address.size(), separator.size()) == separator);
        // The text is taken from what follows the href's key: the alt or src value of an image,
        // which holds no double quote, or what lies between a ">" and the next "<".
        const std::string_view linkText = linkLine.substr(address.size() + separator.size());
        QUORVEL_FUZZ_CHECK(afterHref.find(linkText) != std::string_view::npos);
        QUORVEL_FUZZ_CHECK(linkText.find('"') == std::string_view::npos ||
                           linkText.find('<') == std::string_view::npos);
    }
    return 0;
}
