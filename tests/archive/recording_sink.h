// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "archive_reader.h"
#include "archive_sink.h"

namespace quorvel::testing {

// Keeps everything a reader reports, and checks that pages open and close in turn.
class RecordingSink : public ArchiveSink {
  public:
    struct Page {
        PageInfo info;
        std::string bytes;
        bool ended = false;
    };

    void pageBegins(const PageInfo& page) override;
    void pageBytes(std::string_view bytes) override;
    void pageEnds() override;
    void problem(const ArchiveProblem& problem) override;

    std::vector<Page> pages;
    std::vector<ArchiveProblem> problems;
    // The calls in order, one letter each: b(egins), e(nds), p(roblem); the bytes are left out.
    std::string calls;
    // A call out of turn: bytes or an end outside a page, a page begun inside one.
    bool outOfTurn = false;

  private:
    bool open_ = false;
};

// The whole archive read in pieces of the given sizes, taken in turn (the last size repeating);
// none for all at once.
RecordingSink readArchive(std::string_view archive, const std::vector<std::size_t>& pieces = {},
                          bool leaveContentEncoding = false);

// The pages' URIs, and the problems' kinds, for short checks.
std::vector<std::string> targetUris(const RecordingSink& sink);
std::vector<ProblemKind> problemKinds(const RecordingSink& sink);

}  // namespace quorvel::testing
