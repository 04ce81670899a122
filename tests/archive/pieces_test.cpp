// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The pieces an archive comes in change nothing of what is read from it.

#include <gtest/gtest.h>

#include "archive_writer.h"
#include "recording_sink.h"

namespace quorvel::testing {
namespace {

// Reads each archive whole and again in pieces of many sizes, and expects equal results.
// mixedRecords supplies bodies in several encodings, one record with a wrong length; outcomeOf
// reduces a RecordingSink to an Outcome, whose fields compare with ==. Since the whole reading is
// the measure in the first test, a mistake made in both readings would go unseen there, so the
// second test compares with the pages that were put in.
struct Outcome {
    std::vector<std::string> bytes;
    std::vector<std::uint64_t> offsets;
    std::vector<ProblemKind> problems;
    std::vector<std::uint64_t> problemOffsets;
    std::string calls;
};

// How often pageBytes is called may change with the pieces, so only the joined bytes of a page are
// kept.
Outcome outcomeOf(const RecordingSink& sink) {
    Outcome outcome;
    for (const RecordingSink::Page& page : sink.pages) {
        outcome.bytes.push_back(page.bytes);
        outcome.offsets.push_back(page.info.offset);
    }
    for (const ArchiveProblem& problem : sink.problems) {
        outcome.problems.push_back(problem.kind);
        outcome.problemOffsets.push_back(problem.offset);
    }
    outcome.calls = sink.calls;
    return outcome;
}

std::vector<std::string> mixedRecords() {
    std::vector<std::string> records;
    RecordToWrite info;
    info.type = "warcinfo";
    info.contentType = "application/warc-fields";
    info.content = "software: test\r\n";
    records.push_back(warcRecord(info));
    // One entry serves all four responses, so a field keeps its value for the next record until it
    // is set again.
    RecordToWrite entry;
    entry.content = httpResponse(chunked(htmlPage(1, 9000), 700),
                                 {"Content-Type: text/html", "Transfer-Encoding: chunked"});
    records.push_back(warcRecord(entry));
    entry.content = httpResponse(gzipped(htmlPage(2, 12000)),
                                 {"Content-Type: text/html", "Content-Encoding: gzip"});
    records.push_back(warcRecord(entry));
    entry.content = httpResponse(brotliCompressed(htmlPage(3, 5000)),
                                 {"Content-Type: text/html", "Content-Encoding: br"});
    entry.lengthError = -3;  // leaves bytes that are no record
    records.push_back(warcRecord(entry));
    // Without this the last record would get the wrong length as well.
    entry.lengthError = 0;
    // Compressed first and chunked after, so the reader has to undo the chunks before the deflate.
    entry.content = httpResponse(
        chunked(zlibWrapped(htmlPage(4, 6000)), 333),
        {"Content-Type: text/html", "Transfer-Encoding: chunked", "Content-Encoding: deflate"});
    records.push_back(warcRecord(entry));
    return records;
}

TEST(Pieces, everyArchiveReadsTheSameInAnyPieces) {
    const std::vector<std::string> records = mixedRecords();
    std::string damaged = gzippedEach(records);
    // The size of the first two members together, and so the offset where the member of records[2]
    // starts.
    const std::size_t secondMember = gzipped(records[0]).size() + gzipped(records[1]).size();
    // Flipping seven bits changes the byte whatever its value was.
    damaged[secondMember + 40] = static_cast<char>(damaged[secondMember + 40] ^ 0x7f);
    const std::string dictionary = htmlPage(50, 3000);
    std::string zstdWithDictionary = zstdDictionaryFrame(dictionary, true);
    for (const std::string& record : records) {
        zstdWithDictionary += zstdCompressed(record, dictionary);
    }
    struct Case {
        const char* name;
        std::string archive;
    };
    // The last archive stops at most 500 bytes into the member of records[2], which leaves
    // records[1] whole and so at least one page to compare.
    const Case archives[] = {
        {"plain", joined(records)},
        {"gzip per record", gzippedEach(records)},
        {"one gzip member", gzipped(joined(records))},
        {"zstd with dictionary", zstdWithDictionary},
        {"damaged gzip member", damaged},
        {"cut short", gzippedEach(records).substr(0, secondMember + 500)},
    };
    // Size 1 puts an edge between every two bytes; {1, 4096, 3} feeds 1 byte, then 4096, then
    // threes to the end.
    const std::vector<std::vector<std::size_t>> pieceSizes = {
        {1}, {2}, {3}, {7}, {1, 4096, 3}, {13, 1, 1, 64}, {65536}};
    for (const Case& c : archives) {
        const Outcome whole = outcomeOf(readArchive(c.archive));
        // Two readings without pages would agree as well, so at least one page is required first.
        ASSERT_GE(whole.bytes.size(), 1u) << c.name;
        for (const std::vector<std::size_t>& sizes : pieceSizes) {
            const Outcome pieces = outcomeOf(readArchive(c.archive, sizes));
            SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(sizes[0]) +
                         (sizes.size() > 1 ? "..." : ""));
            EXPECT_EQ(pieces.bytes, whole.bytes);
            EXPECT_EQ(pieces.offsets, whole.offsets);
            EXPECT_EQ(pieces.problems, whole.problems);
            EXPECT_EQ(pieces.problemOffsets, whole.problemOffsets);
            // Shows where problems fall between the begins and ends of pages, which the separate
            // lists cannot tell.
            EXPECT_EQ(pieces.calls, whole.calls);
        }
    }
}

TEST(Pieces, theArchivesOfThePiecesTestHoldTheirPages) {
    // The table above compares readings with each other; this checks the reading itself.
    const RecordingSink sink = readArchive(gzippedEach(mixedRecords()));
    // Five records, but the warcinfo opens no page.
    ASSERT_EQ(sink.pages.size(), 4u);
    EXPECT_EQ(sink.pages[0].bytes, htmlPage(1, 9000));
    EXPECT_EQ(sink.pages[1].bytes, htmlPage(2, 12000));
    // Page 2 is passed over: its brotli body lacks the last three bytes.
    EXPECT_EQ(sink.pages[3].bytes, htmlPage(4, 6000));
    // The brotli body short of its last bytes, and those bytes, which are no record.
    EXPECT_EQ(problemKinds(sink),
              (std::vector{ProblemKind::badContentEncoding, ProblemKind::lostRecordStart}));
}

}  // namespace
}  // namespace quorvel::testing
