// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Damage is named, with the record it is in, and the rest of the archive is still harvested.

#include <gtest/gtest.h>

#include "archive_writer.h"
#include "recording_sink.h"

namespace quorvel::testing {
namespace {

// Damages archives in known ways and checks that the problem is reported against the right record
// and that the sound records around it still come out. The fixture makes three pages and a sound
// record for each; most tests spoil the middle one and join the three again. record() can also
// declare a wrong Content-Length, and uri() gives the address by which a test recognises a page.
// The recorded call order shows whether a problem came inside a page or outside one.
class BadInput : public ::testing::Test {
  protected:
    BadInput() {
        for (unsigned i = 0; i < 3; ++i) {
            pages.push_back(htmlPage(20 + i, 20000));
            // record() reads pages[i], so the page has to be stored first. Each page has its own
            // seed, so mixed-up contents would be noticed.
            records.push_back(record(i, 0));
        }
    }

    std::string record(unsigned i, long long lengthError) const {
        RecordToWrite entry;
        entry.targetUri = uri(i);
        entry.content = httpResponse(pages[i]);
        entry.lengthError = lengthError;
        return warcRecord(entry);
    }
    static std::string uri(unsigned i) { return "http://example.com/" + std::to_string(i); }

    std::vector<std::string> pages;
    std::vector<std::string> records;
};

TEST_F(BadInput, corruptGzipMemberIsNamedAndTheNextMemberRead) {
    const std::string first = gzipped(records[0]);
    std::string second = gzipped(records[1]);
    // The damage starts well behind the gzip header, so the member is still recognised as one and
    // fails only while inflating. XOR with a nonzero value changes each of the 30 bytes and keeps
    // the length.
    for (std::size_t i = 30; i < 60; ++i) {
        second[i] = static_cast<char>(second[i] ^ 0x55);
    }
    const RecordingSink sink = readArchive(first + second + gzipped(records[2]));
    // Whether the damaged member gets as far as beginning a page is left open, so the sound pages
    // are taken from the front and the back rather than by index.
    ASSERT_GE(sink.pages.size(), 2u);
    EXPECT_EQ(sink.pages.front().bytes, pages[0]);
    EXPECT_EQ(sink.pages.back().bytes, pages[2]);
    // The offset is a position in the compressed file, where the third member starts after the two
    // before it.
    EXPECT_EQ(sink.pages.back().info.offset, first.size() + second.size());
    ASSERT_FALSE(sink.problems.empty());
    EXPECT_EQ(sink.problems[0].kind, ProblemKind::badCompression);
    EXPECT_FALSE(sink.outOfTurn);
}

TEST_F(BadInput, gzipMemberCutShortLosesNothingOfTheNext) {
    const std::string first = gzipped(records[0]);
    // Only the first 2000 compressed bytes are kept, so the third member's header follows in the
    // middle of the second's data.
    const std::string cut = gzipped(records[1]).substr(0, 2000);
    const RecordingSink sink = readArchive(first + cut + gzipped(records[2]));
    ASSERT_EQ(targetUris(sink), (std::vector{uri(0), uri(1), uri(2)}));
    EXPECT_EQ(sink.pages[0].bytes, pages[0]);
    // The inflater takes the next member's bytes for the cut one's until it fails: what it
    // made of them comes after the page's true start.
    ASSERT_GT(sink.pages[1].bytes.size(), 1000u);
    EXPECT_EQ(sink.pages[1].bytes.substr(0, 1000), pages[1].substr(0, 1000));
    EXPECT_EQ(sink.pages[2].bytes, pages[2]);
    EXPECT_EQ(sink.pages[2].info.offset, first.size() + cut.size());
    ASSERT_EQ(problemKinds(sink), std::vector{ProblemKind::badCompression});
    EXPECT_EQ(sink.problems[0].targetUri, uri(1));
    EXPECT_EQ(sink.problems[0].offset, first.size());
    // The second page is begun, has its problem reported and is then ended, before the third page
    // starts.
    EXPECT_EQ(sink.calls, "bebpebe");
}

TEST_F(BadInput, recordCutShortByTheEndOfTheFile) {
    struct Case {
        const char* name;
        std::string archive;
        // zstd gives nothing of a block until the block is whole: a record of one block that
        // is cut gives nothing at all.
        bool pageBegun;
    };
    // The plain and gzip cuts fall inside the body, far enough in that the header has been read
    // and the page begun.
    const Case cases[] = {
        {"plain", records[0] + records[1].substr(0, 5000), true},
        {"gzip per record", gzipped(records[0]) + gzipped(records[1]).substr(0, 3000), true},
        {"zstd", zstdCompressed(records[0]) + zstdCompressed(records[1]).substr(0, 3000), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RecordingSink sink = readArchive(c.archive);
        ASSERT_EQ(problemKinds(sink), std::vector{ProblemKind::cutShort});
        if (!c.pageBegun) {
            EXPECT_EQ(targetUris(sink), std::vector{uri(0)});
            // The problem follows the first page and belongs to no page, as none was begun for the
            // cut record.
            EXPECT_EQ(sink.calls, "bep");
            continue;
        }
        ASSERT_EQ(targetUris(sink), (std::vector{uri(0), uri(1)}));
        EXPECT_TRUE(sink.pages[1].ended);
        // What was delivered must be a true beginning of the page; how much of it arrives differs
        // with the compression and is not fixed here.
        EXPECT_EQ(pages[1].substr(0, sink.pages[1].bytes.size()), sink.pages[1].bytes);
        EXPECT_EQ(sink.problems[0].targetUri, uri(1));
        EXPECT_EQ(sink.calls, "bebpe");
    }
}

TEST_F(BadInput, headerCutShortByTheEndOfTheFile) {
    // Forty bytes hold the version line (10), the type line (21) and "WARC-Targ", so the cut falls
    // inside a field name and the target URI is not yet known.
    const RecordingSink sink = readArchive(records[0] + records[1].substr(0, 40));
    EXPECT_EQ(targetUris(sink), std::vector{uri(0)});
    EXPECT_EQ(problemKinds(sink), std::vector{ProblemKind::cutShort});
}

TEST_F(BadInput, contentLengthOffIsReadPast) {
    struct Case {
        long long lengthError;
        bool named;
    };
    // Too long takes a CR or two of the record's end, which are skipped as readers do; longer
    // still, the start of the next record, which is found at the content's end and named; too
    // short leaves bytes that are no record (here the page's last "\n" and what comes before),
    // which are named and read past.
    const Case cases[] = {{1, false}, {2, false}, {4, false}, {5, true},
                          {6, true},  {8, true},  {-2, true}, {-300, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lengthError);
        const RecordingSink sink = readArchive(records[0] + record(1, c.lengthError) + records[2]);
        ASSERT_EQ(targetUris(sink), (std::vector{uri(0), uri(1), uri(2)}));
        EXPECT_EQ(sink.pages[2].bytes, pages[2]);
        // The sound record's size can stand in for the altered one: each content length here has
        // five digits, with or without the error, so the header does not change in length.
        EXPECT_EQ(sink.pages[2].info.offset, records[0].size() + records[1].size());
        if (c.named) {
            ASSERT_EQ(problemKinds(sink), std::vector{ProblemKind::lostRecordStart});
            EXPECT_EQ(sink.problems[0].targetUri, uri(1));
            EXPECT_EQ(sink.problems[0].offset, records[0].size());
        } else {
            EXPECT_TRUE(sink.problems.empty());
        }
    }
}

TEST_F(BadInput, garbageBeforeTheFirstRecordIsNamed) {
    // The "WARC/1.0" in the middle of the line must not be taken for a record. The real one is
    // found because it starts right after the line break.
    const RecordingSink sink = readArchive("garbage WARC/1.0 not at a line start\n" + records[0]);
    EXPECT_EQ(targetUris(sink), std::vector{uri(0)});
    ASSERT_EQ(problemKinds(sink), std::vector{ProblemKind::lostRecordStart});
    EXPECT_EQ(sink.problems[0].offset, 0u);
}

TEST_F(BadInput, headerWithoutContentLengthIsNamedAndTheNextRecordFound) {
    std::string broken = records[1];
    const std::size_t length = broken.find("Content-Length");
    broken.replace(length, 7, "Content-Lungth");
    const RecordingSink sink = readArchive(records[0] + broken + records[2]);
    // With no length the record's end is unknown, so its page is given up and the next record is
    // found by searching. The target URI stands earlier in the header, which is why the problem
    // can still name it.
    EXPECT_EQ(targetUris(sink), (std::vector{uri(0), uri(2)}));
    ASSERT_EQ(problemKinds(sink), std::vector{ProblemKind::badHeader});
    EXPECT_EQ(sink.problems[0].targetUri, uri(1));
    EXPECT_EQ(sink.problems[0].offset, records[0].size());
}

TEST_F(BadInput, recordRightAfterAHeaderWithoutContentLengthIsFound) {
    // The next record begins directly behind this header's blank line, so the search must start
    // there and not a byte later.
    const std::string broken = "WARC/1.0\r\nWARC-Type: metadata\r\n\r\n";
    const RecordingSink sink = readArchive(broken + records[1]);
    EXPECT_EQ(targetUris(sink), std::vector{uri(1)});
    EXPECT_EQ(problemKinds(sink), std::vector{ProblemKind::badHeader});
}

TEST_F(BadInput, headerLineThatIsNoFieldIsNamedAndTheRecordRead) {
    std::string odd = records[1];
    // The line goes in right after the version line, with the true fields behind it, so reading on
    // past it is what saves the page.
    odd.insert(odd.find("\r\n") + 2, "this line has no colon\r\n");
    const RecordingSink sink = readArchive(records[0] + odd + records[2]);
    EXPECT_EQ(targetUris(sink), (std::vector{uri(0), uri(1), uri(2)}));
    EXPECT_EQ(problemKinds(sink), std::vector{ProblemKind::badHeader});
}

TEST_F(BadInput, headerLongerThanAHeaderMayBeIsNamed) {
    RecordToWrite entry;
    // The padding is 307200 bytes and stands before Content-Length, so the length is out of reach
    // for a reader that stops at its header limit. The spoilt record has the default URI, which
    // must be absent from the list below.
    entry.extraFields = {"X-Padding: " + std::string(std::size_t{300} * 1024, 'x')};
    entry.content = httpResponse("lost");
    const RecordingSink sink = readArchive(records[0] + warcRecord(entry) + records[2]);
    EXPECT_EQ(targetUris(sink), (std::vector{uri(0), uri(2)}));
    EXPECT_EQ(problemKinds(sink), std::vector{ProblemKind::badHeader});
}

TEST_F(BadInput, responseWithoutStatusLineIsNamedAndSkipped) {
    RecordToWrite entry;
    // The blank line is there so that the content has something like a header's end; what it lacks
    // is a status line. The record's length is right, so the next record is read as usual.
    entry.content = "<html>no HTTP here</html>\r\n\r\nstill none";
    const RecordingSink sink = readArchive(warcRecord(entry) + records[0]);
    EXPECT_EQ(targetUris(sink), std::vector{uri(0)});
    EXPECT_EQ(problemKinds(sink), std::vector{ProblemKind::badHeader});
}

}  // namespace
}  // namespace quorvel::testing
