// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "anchor_scan.h"

#include <algorithm>

#include "byte_search.h"
#include "line_file.h"
#include "line_sort.h"
#include "memory_gauge.h"
#include "status_text.h"
#include "text_ops.h"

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

void scanAnchors(ExtractView& view, const std::string& htmlPath, const ExtractEdition& edition) {
    {
        LineFile page(htmlPath);
        view.clearView();
        AnchorScanner scanner(view);
        // Pieces, so that a page written on one long line is never gathered whole.
        page.forEachPiece([&](std::string_view piece, bool lineEnds) {
            scanner.scanPiece(piece, lineEnds);
            view.inputRead(page.bytesRead(), page.size());
        });
    }
    if (edition.hasSortStep && view.sortChecked()) {
        sortViewLines(view);
    }
    view.saveViewText(kWorkingFileName);
}

void sortViewLines(ExtractView& view) {
    const LocaleCollator collator(collationLocaleFromEnvironment());
    SortedText sorted;
    // The sort reads the view's own text and writes a new one: no copy of the list is made, but
    // the new one and an entry per line must fit beside it.
    {
        const ViewBytes text = view.viewBytes();
        requireMemory(view.memory(), sortMemoryNeed(text.get()));
        sorted = sortedText(text.get(), collator);
    }
    view.setViewText(std::move(sorted.text), sorted.encoding);
}

}  // namespace quorvel
