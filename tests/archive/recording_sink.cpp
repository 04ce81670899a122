// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "recording_sink.h"

#include <algorithm>

namespace quorvel::testing {

// Turns a reader's callbacks into data that tests can compare, and feeds a reader with an archive
// in chosen pieces. pageBegins adds a page, pageBytes fills the last one and pageEnds closes it,
// while open_ tells whether a call fits; once set, outOfTurn stays set.
void RecordingSink::pageBegins(const PageInfo& page) {
    outOfTurn = outOfTurn || open_;
    open_ = true;
    pages.push_back({page, {}, false});
    calls += 'b';
}

void RecordingSink::pageBytes(std::string_view bytes) {
    // Empty bytes count as out of turn even inside a page.
    if (!open_ || bytes.empty()) {
        outOfTurn = true;
        return;
    }
    pages.back().bytes.append(bytes);
}

void RecordingSink::pageEnds() {
    outOfTurn = outOfTurn || !open_;
    open_ = false;
    if (!pages.empty()) {
        pages.back().ended = true;
    }
    calls += 'e';
}

void RecordingSink::problem(const ArchiveProblem& problem) {
    problems.push_back(problem);
    calls += 'p';
}

RecordingSink readArchive(std::string_view archive, const std::vector<std::size_t>& pieces,
                          bool leaveContentEncoding) {
    RecordingSink sink;
    ArchiveReader reader(sink, leaveContentEncoding);
    std::size_t next = 0;
    while (!archive.empty()) {
        // The index stops at the last entry, whose size must be above 0 or the loop would not end.
        const std::size_t size =
            pieces.empty() ? archive.size() : pieces[std::min(next++, pieces.size() - 1)];
        reader.feed(archive.substr(0, size));
        // substr shortens a size beyond the end by itself, remove_prefix does not.
        archive.remove_prefix(std::min(size, archive.size()));
    }
    reader.finish();
    return sink;
}

std::vector<std::string> targetUris(const RecordingSink& sink) {
    std::vector<std::string> uris;
    for (const RecordingSink::Page& page : sink.pages) {
        uris.push_back(page.info.targetUri);
    }
    return uris;
}

std::vector<ProblemKind> problemKinds(const RecordingSink& sink) {
    std::vector<ProblemKind> kinds;
    for (const ArchiveProblem& problem : sink.problems) {
        kinds.push_back(problem.kind);
    }
    return kinds;
}

}  // namespace quorvel::testing
