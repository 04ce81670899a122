// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "page_scan.h"

namespace quorvel {

enum class OutputFormat {
    Lines,    // each page's link lines, as "Convert to CSV" gives them
    Records,  // each page's records, as urlsave.txt holds them
    Csv,      // RFC 4180, UTF-8: page, address, text (and url)
    Jsonl,    // a JSON object a link line, UTF-8
};

struct OutputOptions {
    OutputFormat format = OutputFormat::Lines;
    std::string_view separator = " , ";
    // csv and jsonl: each address resolved against the page's base, in a field "url"; a link
    // line is kept when that is http or https.
    bool resolve = false;
};

// Where a page came from, for the formats that tell it.
struct PageOrigin {
    std::string name;     // the input as reached, or the record's target URI
    std::string address;  // an absolute URI: the target URI, or a file's file:// URL
    std::optional<std::string> httpCharset;  // an archive's Content-Type charset, first
};

// What the output starts with: csv's header, nothing for the others.
std::string outputHeader(const OutputOptions& options);

// Appends one page's part of the output; returns the links it wrote (link lines, rows, or
// records, as the format has them).
std::size_t appendPageOutput(const PageScan::Result& page, const PageOrigin& origin,
                             const OutputOptions& options, std::string& out);

}  // namespace quorvel
