// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "anchor_scan.h"
#include "page_encoding.h"
#include "record_list_view.h"
#include "stream_lines.h"

namespace quorvel {

// One page's list, made from its bytes as they arrive, as the window's "Open HTML" makes it from
// the page's file: the anchor records in the page's own bytes (a UTF-16 page's in UTF-8), each
// followed by CR LF as urlsave.txt holds them, sorted as the full edition's Sort sorts them when
// asked. Only the page's first bytes are held, until its encoding is known from them as the
// window knows it; the rest is scanned as it comes.
class PageScan {
  public:
    struct Options {
        bool sort = false;
        // Whether to look for the page's <base href>, which relative links resolve against.
        bool findBase = false;
    };
    explicit PageScan(Options options);

    void feed(std::string_view bytes);

    struct Result {
        std::string records;
        PageEncoding encoding;     // the page's, as the window finds it
        std::string listEncoding;  // the records': the page's, or UTF-8 for a UTF-16 page
        std::optional<std::string> baseHref;  // as the page has it, in its bytes
    };
    // The list, once the page has ended.
    Result finish();

  private:
    void start(bool wholePage);
    void scanBytes(std::string_view bytes);
    void lookForBase(std::string_view piece, bool lineEnds);

    Options options_;
    RecordListView view_;
    AnchorScanner scanner_;
    StreamLines lines_;
    std::string head_;
    bool started_ = false;
    PageEncoding encoding_;
    bool utf16_ = false;
    bool bigEndian_ = false;
    std::string unitsHeld_;  // of UTF-16: an odd byte, or a high surrogate's two, waiting
    std::size_t markToSkip_ = 0;
    std::string baseSearch_;  // the end of the last piece, for a tag cut between two
    std::optional<std::string> baseHref_;
};

// The value of the first <base> tag's href attribute in text (quoted or not), or none.
std::optional<std::string> findBaseHref(std::string_view text);

}  // namespace quorvel
