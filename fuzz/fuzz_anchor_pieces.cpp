// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The scan of lines that arrive in pieces (as the page is read in blocks) must give the records
// of the scan of the same lines whole, wherever the pieces are cut; and the whole-line scan must
// give what a plain byte-by-byte reading of the anchor rule gives.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "anchor_scan.h"
#include "fuzz_check.h"
#include "record_view.h"

namespace {

using quorvel::AnchorScanner;
using quorvel::fuzzing::HeapBytes;
using quorvel::fuzzing::RecordView;

char upper(char c) {
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

std::string collapsed(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (!(c == ' ' && !out.empty() && out.back() == ' ')) {
            out.push_back(c);
        }
    }
    return out;
}

// The anchor rule read straight off the whole lines, one byte at a time.
std::vector<std::string> referenceRecords(const std::vector<std::string_view>& lines) {
    std::vector<std::string> records;
    bool capturing = false;
    std::string capture;
    for (const std::string_view line : lines) {
        std::size_t start = 0;
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (line[i] != '<') {
                continue;
            }
            if (!capturing && i + 1 < line.size() && upper(line[i + 1]) == 'A') {
                capturing = true;
                start = i;
            }
            if (i + 2 < line.size() && line[i + 1] == '/' && upper(line[i + 2]) == 'A') {
                if (capturing) {
                    capture.append(line.substr(start, i + 1 - start));
                }
                capturing = false;
                records.push_back(collapsed(capture + "/a><br>"));
                capture.clear();
            }
        }
        if (capturing) {
            capture.append(line.substr(start));
        }
    }
    return records;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    // The cut lengths come from the end of the input, the page from its start, so that a seed
    // reads as the page it is. Short lengths, the empty piece among them, put cuts next to "<".
    const std::size_t cutCount = input.ConsumeIntegralInRange<std::size_t>(1, 8);
    std::vector<std::size_t> cuts;
    for (std::size_t i = 0; i < cutCount; ++i) {
        cuts.push_back(input.ConsumeIntegralInRange<std::size_t>(0, 40));
    }
    if (std::all_of(cuts.begin(), cuts.end(), [](std::size_t cut) { return cut == 0; })) {
        cuts.front() = 1;  // empty pieces only would never get through a line
    }
    const std::string page = input.ConsumeRemainingBytesAsString();

    // Lines split at LF only: a CR inside a line is just another byte to the scanner.
    std::vector<std::string_view> lines;
    std::size_t lineStart = 0;
    for (std::size_t at = page.find('\n'); at != std::string::npos; at = page.find('\n', at + 1)) {
        lines.push_back(std::string_view(page).substr(lineStart, at - lineStart));
        lineStart = at + 1;
    }
    lines.push_back(std::string_view(page).substr(lineStart));

    RecordView wholeView;
    AnchorScanner wholeScanner(wholeView);
    RecordView pieceView;
    AnchorScanner pieceScanner(pieceView);
    std::size_t nextCut = 0;
    for (const std::string_view line : lines) {
        // Copies, so that a read past a line or a piece is caught.
        wholeScanner.scanLine(HeapBytes(line).view());
        std::string_view rest = line;
        for (;;) {
            const std::size_t length = cuts[nextCut++ % cuts.size()];
            if (length > rest.size()) {
                pieceScanner.scanPiece(HeapBytes(rest).view(), true);
                break;
            }
            pieceScanner.scanPiece(HeapBytes(rest.substr(0, length)).view(), false);
            rest.remove_prefix(length);
            if (rest.empty()) {
                // The cuts used the line up: its end comes as an empty last piece.
                pieceScanner.scanPiece(std::string_view(), true);
                break;
            }
        }
    }

    QUORVEL_FUZZ_CHECK(pieceView.records == wholeView.records);
    QUORVEL_FUZZ_CHECK(pieceView.status == wholeView.status);
    QUORVEL_FUZZ_CHECK(wholeView.statusUpdates == static_cast<long long>(wholeView.records.size()));
    QUORVEL_FUZZ_CHECK(wholeView.records == referenceRecords(lines));
    return 0;
}
