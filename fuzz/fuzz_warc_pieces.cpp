// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

// An archive read in pieces must give the pages, bytes and all, and the problems of the same
// archive read whole, wherever the pieces are cut; and a page must always be closed before the
// next one opens.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "archive_reader.h"
#include "archive_sink.h"
#include "fuzz_check.h"

namespace {

using quorvel::ArchiveProblem;
using quorvel::ArchiveReader;
using quorvel::PageInfo;
using quorvel::fuzzing::HeapBytes;

class KeepingSink : public quorvel::ArchiveSink {
  public:
    void pageBegins(const PageInfo& page) override {
        QUORVEL_FUZZ_CHECK(!open_);
        open_ = true;
        log += "begin " + std::to_string(page.offset) + " " + std::to_string(page.streamOffset) +
               " " + page.targetUri + " " + page.recordId + " " + page.contentType + " " +
               page.charset + " " + std::to_string(page.httpStatus) +
               (page.truncated ? " truncated\n" : "\n");
        bytes.emplace_back();
    }
    void pageBytes(std::string_view piece) override {
        QUORVEL_FUZZ_CHECK(open_);
        QUORVEL_FUZZ_CHECK(!piece.empty());
        bytes.back().append(piece);
    }
    void pageEnds() override {
        QUORVEL_FUZZ_CHECK(open_);
        open_ = false;
        log += "end\n";
    }
    void problem(const ArchiveProblem& problem) override {
        log += "problem " + std::to_string(static_cast<int>(problem.kind)) + " " +
               std::to_string(problem.offset) + " " + std::to_string(problem.streamOffset) + " " +
               problem.targetUri + " " + problem.message + "\n";
    }
    void finished() const { QUORVEL_FUZZ_CHECK(!open_); }

    std::string log;
    std::vector<std::string> bytes;

  private:
    bool open_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    // The first byte says how many piece sizes follow (1 to 8), each one byte, 0 an empty
    // piece; the archive is the rest, so that a seed is an archive behind a few bytes.
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t count = std::min<std::size_t>(1 + (data[0] % 8), size - 1);
    std::vector<std::size_t> cuts;
    for (std::size_t i = 0; i < count; ++i) {
        cuts.push_back(data[1 + i]);
    }
    if (std::all_of(cuts.begin(), cuts.end(), [](std::size_t cut) { return cut == 0; })) {
        cuts.assign(1, 1);  // empty pieces only would never get through the archive
    }
    const std::string_view archive = input.substr(1 + count);

    KeepingSink whole;
    {
        ArchiveReader reader(whole);
        reader.feed(HeapBytes(archive).view());
        reader.finish();
    }
    whole.finished();

    KeepingSink pieces;
    {
        ArchiveReader reader(pieces);
        std::string_view rest = archive;
        std::size_t next = 0;
        while (!rest.empty()) {
            const std::size_t length = std::min(cuts[next++ % cuts.size()], rest.size());
            // Copies, so that a read past a piece is caught.
            reader.feed(HeapBytes(rest.substr(0, length)).view());
            rest.remove_prefix(length);
        }
        reader.finish();
    }
    pieces.finished();

    QUORVEL_FUZZ_CHECK(pieces.log == whole.log);
    QUORVEL_FUZZ_CHECK(pieces.bytes == whole.bytes);
    return 0;
}
