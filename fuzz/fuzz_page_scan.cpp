// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A page of the batch harvester fed in pieces of sizes chosen from the input: the same list as
// fed whole, and, for a page not in UTF-16, the list the window's scan makes of its lines; its
// CSV and JSON Lines valid UTF-8, a JSON line without a raw control character.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "anchor_scan.h"
#include "fuzz_check.h"
#include "line_breaks.h"
#include "page_output.h"
#include "page_scan.h"
#include "record_list_view.h"
#include "text_codec.h"

namespace {

using quorvel::PageScan;

// The window's way: the page's lines up to its first NUL, each scanned whole.
std::string windowRecords(std::string_view page) {
    quorvel::RecordListView view(false);
    quorvel::AnchorScanner scanner(view);
    quorvel::forEachLine(quorvel::cutAtNul(page),
                         [&](std::string_view line) { scanner.scanLine(line); });
    return view.text();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    quorvel::fuzzing::InputReader input(data, size);
    const std::size_t firstPiece = input.choose(1, 64);
    const std::size_t otherPieces = input.choose(1, 64);
    const bool resolve = input.choose(0, 1) == 1;
    const quorvel::fuzzing::HeapBytes page(input.rest());

    PageScan whole({false, resolve});
    whole.feed(page.view());
    const PageScan::Result expected = whole.finish();

    PageScan pieces({false, resolve});
    std::string_view rest = page.view();
    for (std::size_t piece = firstPiece; !rest.empty(); piece = otherPieces) {
        const quorvel::fuzzing::HeapBytes bytes(rest.substr(0, piece));
        pieces.feed(bytes.view());
        rest.remove_prefix(std::min(piece, rest.size()));
    }
    const PageScan::Result got = pieces.finish();
    QUORVEL_FUZZ_CHECK(got.records == expected.records);
    QUORVEL_FUZZ_CHECK(got.baseHref == expected.baseHref);
    QUORVEL_FUZZ_CHECK(got.encoding.name == expected.encoding.name);
    if (!expected.encoding.name.starts_with("UTF-16")) {
        QUORVEL_FUZZ_CHECK(expected.records == windowRecords(page.view()));
    }

    const quorvel::PageOrigin origin{"page\xFF.html", "http://example.org/dir/page.html",
                                     std::nullopt};
    for (const quorvel::OutputFormat format :
         {quorvel::OutputFormat::Csv, quorvel::OutputFormat::Jsonl}) {
        std::string out;
        quorvel::appendPageOutput(expected, origin, {format, " , ", resolve}, out);
        QUORVEL_FUZZ_CHECK(quorvel::isValidUtf8(out));
        if (format == quorvel::OutputFormat::Jsonl) {
            for (const char c : out) {
                QUORVEL_FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 || c == '\n');
            }
        }
    }
    return 0;
}
