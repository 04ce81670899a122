// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>
#include <string_view>

#include "extract_edition.h"
#include "extract_view.h"
#include "status_text.h"

namespace quorvel {

// Picks anchor elements out of lines, character by character, and appends each one to the view
// as a record: from the opening "<" to the "<" of its closing tag, then "/a><br>", with every run
// of spaces cut to one. The capture carries over from line to line, so an anchor written over
// several lines becomes one record, its parts joined with nothing between them.
class AnchorScanner {
  public:
    explicit AnchorScanner(ExtractView& view) : view_(view) {}

    void scanLine(std::string_view line) { scanPiece(line, true); }
    // A line may come in pieces; lineEnds marks its last. A "<" among the last two bytes of a
    // piece waits for the next piece, which holds the bytes its tests look at.
    void scanPiece(std::string_view piece, bool lineEnds);

  private:
    void writeRecord();

    ExtractView& view_;
    bool capturing_ = false;
    std::string capture_;
    std::string held_;    // the end of the last piece, whose tests wait for the next
    std::string joined_;  // held_ and the piece that completes it
    WritingLineStatus status_;
};

// The "Open HTML" work once a file is chosen: opens the file (the view is emptied only once it
// is open, so a file that cannot be opened leaves the view alone), scans it, sorts the view when
// the edition has the sort step and the option is checked, and saves the view's text to the
// working file.
void scanAnchors(ExtractView& view, const std::string& htmlPath, const ExtractEdition& edition);

// The scan's sort step: the view's lines in the order of the user's locale (line_sort.h), set
// back with the encoding they were read in, so that the view need not work it out again. Lines
// in an encoding of their own (the page's, named) are compared as the characters they decode to,
// where all of them come back exactly.
void sortViewLines(ExtractView& view, const std::string& encoding = "UTF-8");

}  // namespace quorvel
