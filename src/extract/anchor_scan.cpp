// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "anchor_scan.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <utility>
#include <variant>
#include <vector>

#include "byte_search.h"
#include "encoding_codec.h"
#include "exceptions.h"
#include "file_encoding.h"
#include "line_breaks.h"
#include "line_file.h"
#include "line_sort.h"
#include "memory_gauge.h"
#include "page_encoding.h"
#include "piecewise_codec.h"
#include "status_text.h"
#include "text_codec.h"
#include "text_ops.h"
#include "utf16_text.h"

namespace quorvel {

void AnchorScanner::scanPiece(std::string_view piece, bool lineEnds) {
    std::string_view rest = piece;
    if (!held_.empty()) {
        joined_.assign(held_).append(piece);
        held_.clear();
        rest = joined_;
    }
    // Only a "<" can open or close a capture, so the scan goes from one to the next. While the
    // capture is on, what it takes from this piece is one stretch from captureFrom, copied when
    // the record ends or the piece does. The tests look only at what is left of the line.
    //
    // The line's runs of spaces are not collapsed here: the tests look at "<" and the one or two
    // bytes after it, which are never spaces when a test holds, so they hold on the raw line
    // exactly where they hold on the collapsed one; and the record is collapsed as a whole.
    const std::size_t size = rest.size();
    std::size_t captureFrom = capturing_ ? 0 : npos;
    std::size_t waitFrom = size;  // bytes from here on wait for the next piece
    forEachByte(rest, '<', [&](std::size_t lt) {
        if (!lineEnds && lt + 2 >= size) {
            waitFrom = std::min(waitFrom, lt);
            return;
        }
        if (!capturing_ && lt + 1 < size && asciiUpperChar(rest[lt + 1]) == 'A') {
            capturing_ = true;
            captureFrom = lt;
        }
        if (lt + 2 < size && rest[lt + 1] == '/' && asciiUpperChar(rest[lt + 2]) == 'A') {
            // The "<" of the closing tag belongs to the record, if one is open.
            if (capturing_) {
                capture_.append(rest.substr(captureFrom, lt + 1 - captureFrom));
            }
            capturing_ = false;
            captureFrom = npos;
            writeRecord();
        }
    });
    if (capturing_) {
        capture_.append(rest.substr(captureFrom, waitFrom - captureFrom));
    }
    if (waitFrom < size) {
        held_.assign(rest.substr(waitFrom));
    }
}

void AnchorScanner::writeRecord() {
    capture_.append("/a><br>");
    collapseSpaces(capture_);
    view_.appendLine(capture_);
    capture_.clear();
    view_.setStatusText(status_.next());
}

namespace {

// Where a piece of UTF-16 of about pieceBytes from from ends: on a whole code unit, and not
// between the two halves of a surrogate pair, so that each piece decodes on its own.
std::size_t utf16PieceEnd(std::string_view units, std::size_t from, std::size_t pieceBytes,
                          bool bigEndian) {
    if (units.size() - from <= pieceBytes) {
        return units.size();
    }
    std::size_t end = from + pieceBytes;
    const auto unitBefore = [&](std::size_t at) {
        const auto first = static_cast<unsigned char>(units[at - 2]);
        const auto second = static_cast<unsigned char>(units[at - 1]);
        return bigEndian ? (first << 8 | second) : (second << 8 | first);
    };
    const int last = unitBefore(end);
    if (last >= 0xD800 && last <= 0xDBFF) {
        end -= 2;  // a high surrogate goes with the low one after it
    }
    return end;
}

// A page in UTF-16 is scanned as its characters, in UTF-8: the rules work on bytes of an encoding
// whose ASCII is ASCII. It is read whole, as it is not read in lines of its own bytes; read,
// decoded and scanned in pieces, each a stop point. A bad unit is U+FFFD, as browsers show it.
void scanUtf16(LineFile& page, const PageEncoding& encoding, ExtractView& view,
               AnchorScanner& scanner) {
    constexpr std::size_t kPieceBytes = std::size_t{4} << 20;
    requireMemory(view.memory(), page.size() * 3);
    const std::size_t size = page.size();
    const std::string raw = page.head(size, [&](std::size_t got) { view.inputRead(got, size); });
    const std::string_view units = std::string_view(raw).substr(encoding.byteOrderMark);
    const bool bigEndian = encoding.name == "UTF-16BE";
    std::string utf8;
    for (std::size_t at = 0; at < units.size();) {
        const std::size_t end = utf16PieceEnd(units, at, kPieceBytes, bigEndian);
        utf8 += utf16ToUtf8(units.substr(at, end - at), bigEndian);
        at = end;
        view.checkStop();
    }
    std::size_t scanned = 0;
    std::size_t checkedAt = 0;
    forEachLine(cutAtNul(utf8), [&](std::string_view line) {
        scanner.scanLine(line);
        scanned += line.size() + 1;
        if (scanned - checkedAt >= kPieceBytes) {
            checkedAt = scanned;
            view.checkStop();
        }
    });
    view.inputRead(size, size);
}

// The pieces joined into a string of exactly their size, each freed once in.
std::string joined(std::vector<std::string> pieces) {
    std::size_t size = 0;
    for (const std::string& piece : pieces) {
        size += piece.size();
    }
    std::string whole;
    whole.reserve(size);
    for (std::string& piece : pieces) {
        whole += piece;
        std::string().swap(piece);
    }
    return whole;
}

// A conversion's stop point, the view's, and what it tells progress: the bytes converted so far,
// from whichever thread converted them.
struct ConversionReports {
    ConversionReports(const ExtractView& view, const ProgressReport& progress, std::size_t total)
        : stopPoint([&view] { view.checkStop(); }),
          converted([this, progress, total](std::size_t pieceBytes) {
              if (progress) {
                  progress(done += pieceBytes, total);
              }
          }) {}
    std::atomic<std::size_t> done = 0;
    std::function<void()> stopPoint;
    PieceConverted converted;
};

// The parts of the sort step, and what each costs, in milliseconds for a list of 1 GB in no order
// on the machine measured, the median of several sorts (the conversions of a list in
// Windows-1251, through its table, from lists of 300 MB): so the step's progress goes forward
// from its start at about the pace of the time taken.
enum SortStepPart : std::size_t { kCountingMemory, kDecoding, kSorting, kEncodingBack };
ProgressParts sortStepParts(const SortProgress& progress, bool decoding, bool encodingBack) {
    return ProgressParts(progress, {12, decoding ? 700.0 : 0.0, 380, encodingBack ? 600.0 : 0.0});
}

// Whether the lines are sorted decoded: text in an encoding of its own, but not ASCII, which is
// sorted as it is.
bool sortsDecoded(std::string_view text, const std::string& encoding) {
    return decodedByCodec(encoding) && !readsAsAscii(text);
}

// A sorted list for the view: its bytes, or the UTF-8 they decode to where the view takes that,
// with how many bytes it encodes to.
struct SortedList {
    SortedText sorted;
    std::optional<std::size_t> decodedFromBytes;
};

// Lines in an encoding of their own (sortsDecoded), sorted as the UTF-8 they decode to, and
// given to the view so where it takes them, otherwise given back in their encoding: each line
// comes back exactly, as the whole text does. False, with nothing done, where the text does not
// come back exactly. sortNeed is sortMemoryNeed(text), which the caller has counted already.
bool sortDecoded(std::string_view text, const std::string& encoding, ExtractView& view,
                 const LocaleCollator& collator, const ProgressParts& parts, std::size_t sortNeed,
                 SortedList& list) {
    constexpr std::size_t kPieceBytes = std::size_t{4} << 20;
    const std::optional<EncodingCodec> codec = EncodingCodec::open(encoding);
    if (!codec) {
        return false;
    }
    requireMemory(view.memory(), 3 * text.size() + sortNeed);
    std::string utf8;
    {
        ConversionReports reports(view, parts.part(kDecoding), text.size());
        std::optional<std::vector<std::string>> pieces =
            decodeExactly(*codec, text, kPieceBytes, reports.stopPoint, reports.converted);
        if (!pieces) {
            return false;
        }
        utf8 = joined(std::move(*pieces));
    }
    const bool decodedTaken = view.takesDecodedText(encoding);
    if (decodedTaken) {
        // Its lines are all in utf8 now, and the view is given them so.
        view.releaseViewText();
    }
    std::string sortedUtf8 = sortedText(utf8, collator, {}, parts.part(kSorting)).text;
    if (decodedTaken) {
        // The lines are the same, joined by CR LF; line breaks are ASCII, the same bytes in
        // either form, so the sorted bytes are as many more or fewer as the UTF-8 is.
        list.decodedFromBytes = text.size() + sortedUtf8.size() - utf8.size();
        list.sorted.text = std::move(sortedUtf8);
        return true;
    }
    ConversionReports reports(view, parts.part(kEncodingBack), sortedUtf8.size());
    auto bytes = encodeWhole(*codec, sortedUtf8, kPieceBytes, reports.stopPoint, reports.converted);
    if (!std::holds_alternative<std::string>(bytes)) {
        return false;
    }
    list.sorted.text = std::move(std::get<std::string>(bytes));
    // The view shows them through the same codec; the encoding given is only what it falls back
    // on, as for any text it cannot decode.
    list.sorted.encoding = detectEncoding(list.sorted.text);
    return true;
}

}  // namespace

void scanAnchors(ExtractView& view, const std::string& htmlPath, const ExtractEdition& edition) {
    std::string listEncoding;
    {
        LineFile page(htmlPath);
        const PageEncoding encoding = detectFileEncoding(page);
        view.clearView();
        AnchorScanner scanner(view);
        const bool utf16 = encoding.name.starts_with("UTF-16");
        // A page in UTF-16 has its list, and the files written from it, in UTF-8.
        listEncoding = utf16 ? "UTF-8" : encoding.name;
        view.setTextEncoding(listEncoding);
        if (utf16) {
            scanUtf16(page, encoding, view, scanner);
        } else {
            // Pieces, so that a page written on one long line is never gathered whole.
            page.forEachPiece([&](std::string_view piece, bool lineEnds) {
                scanner.scanPiece(piece, lineEnds);
                view.inputRead(page.bytesRead(), page.size());
            });
        }
    }
    if (edition.hasSortStep && view.sortChecked()) {
        sortViewLines(view, listEncoding);
    }
    view.saveViewText(kWorkingFileName);
}

void sortViewLines(ExtractView& view, const std::string& encoding) {
    const LocaleCollator collator(collationLocaleFromEnvironment());
    const SortProgress progress = [&view](std::size_t done, std::size_t total) {
        view.workDone(done, total);
    };
    SortedList list;
    // The sort reads the view's own text and writes a new one: no copy of the list is made, but
    // the new one and an entry per line must fit beside it.
    {
        const ViewBytes text = view.viewBytes();
        const bool decoding = sortsDecoded(text.get(), encoding);
        // One step from its start to its end, whatever it does on the way.
        const ProgressParts parts =
            sortStepParts(progress, decoding, decoding && !view.takesDecodedText(encoding));
        const std::size_t sortNeed = sortMemoryNeed(text.get(), parts.part(kCountingMemory));
        requireMemory(view.memory(), sortNeed);
        if (!decoding ||
            !sortDecoded(text.get(), encoding, view, collator, parts, sortNeed, list)) {
            list.sorted = sortedText(text.get(), collator, {}, parts.part(kSorting));
        }
    }
    if (list.decodedFromBytes) {
        view.setDecodedViewText(std::move(list.sorted.text), *list.decodedFromBytes);
    } else {
        view.setViewText(std::move(list.sorted.text), list.sorted.encoding);
    }
}

}  // namespace quorvel
