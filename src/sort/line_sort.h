// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "locale_collator.h"
#include "progress_parts.h"
#include "text_codec.h"

namespace quorvel {

// A list's lines put in order, and the encoding they were read in.
struct SortedText {
    std::string text;
    ByteEncoding encoding = ByteEncoding::Utf8;
};

// How a sort shares out its work.
struct SortPlan {
    // 0 for one a core, and just one for a list too short to pay for more.
    std::size_t threads = 0;
    // The lines are first sorted in runs of about this many bytes, each small enough to stay in
    // a core's cache while it is sorted, and the runs are then merged. A list of more than 256
    // runs of it has longer runs, 256 in all: a merge of more runs than that waits on memory
    // for every line, which costs more than longer runs do.
    std::size_t runBytes = std::size_t{256} * 1024;
};

// Told how far a sort has come, in units of which there are total: called from the sorting
// threads, often (on each thread at least once for every megabyte or so of the work, the passes
// before the sorting proper included), so cheap and safe from any thread. The share done goes
// forward from the first pass on, at about the pace of the time taken, and only forward. What it
// throws ends the sort and comes out of it: that is how a sort is stopped.
using SortProgress = ProgressReport;

// The lines of text (the load rule of line_list.h) in the collator's order, joined by the join
// rule: every line followed by CR LF. The whole text is read one way, as UTF-8 when all of it is
// valid UTF-8, otherwise as Windows-1252, as the view shows it; that encoding comes back with the
// lines, which are the same bytes. Lines that compare equal keep no particular order. A text of
// fewer than two lines is joined as it is.
SortedText sortedText(std::string_view text, const LocaleCollator& collator,
                      const SortPlan& plan = {}, const SortProgress& progress = {});

// At most the memory sortedText(text) takes: the sorted text and an entry per line. A big text
// takes a while to count, on every core: progress is told the bytes counted of the text's, from
// any of the threads counting, and last the whole; it may stop the count as it stops a sort.
std::size_t sortMemoryNeed(std::string_view text, const SortProgress& progress = {});

}  // namespace quorvel
