// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The same records, however the archive is compressed; and what its first bytes tell.

#include <gtest/gtest.h>

#include <random>

#include "archive_reader.h"
#include "archive_writer.h"
#include "recording_sink.h"

namespace quorvel::testing {
namespace {

// Packs one set of WARC records as gzip or zstd in several layouts, reads it back through
// readArchive and compares pages, offsets and problems with what went in. The fixture's
// constructor fills pages and records together, and expectPages checks a reading of the full set
// against them. Other tests take single records from that set, or build their own where a member
// must end at a chosen place. The detection tests do without the fixture and ask warcCompressionOf
// and ArchiveReader what the first bytes tell.
class Compression : public ::testing::Test {
  protected:
    // Each round adds a record with a page and then a request, which gives no page. So records has
    // six entries, and page i comes from records[2 * i].
    Compression() {
        for (unsigned i = 0; i < 3; ++i) {
            RecordToWrite entry;
            entry.targetUri = "http://example.com/" + std::to_string(i);
            pages.push_back(htmlPage(i, 3000 + i * 5000));
            entry.content = httpResponse(pages.back());
            records.push_back(warcRecord(entry));
            RecordToWrite request;
            request.type = "request";
            request.content = "GET / HTTP/1.1\r\n\r\n";
            records.push_back(warcRecord(request));
        }
    }

    void expectPages(const RecordingSink& sink) const {
        // Asserted before the loop, which indexes sink.pages by the fixture's count and would run
        // past the end of a shorter list.
        ASSERT_EQ(sink.pages.size(), pages.size());
        for (std::size_t i = 0; i < pages.size(); ++i) {
            EXPECT_EQ(sink.pages[i].bytes, pages[i]) << i;
            EXPECT_TRUE(sink.pages[i].ended);
        }
        EXPECT_TRUE(sink.problems.empty());
        EXPECT_FALSE(sink.outOfTurn);
    }

    std::vector<std::string> pages;
    std::vector<std::string> records;
};

TEST_F(Compression, gzipPerRecordGivesEachPageItsMembersOffset) {
    const RecordingSink sink = readArchive(gzippedEach(records));
    expectPages(sink);
    // Two running positions: memberStart counts compressed bytes in the archive, streamStart the
    // same records uncompressed. At i = 2 both are sums over records 0 and 1.
    std::uint64_t memberStart = 0;
    std::uint64_t streamStart = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (i % 2 == 0) {
            EXPECT_EQ(sink.pages[i / 2].info.offset, memberStart) << i;
            EXPECT_EQ(sink.pages[i / 2].info.streamOffset, streamStart) << i;
        }
        // Requests are added too: they open no page, but they move the start of the next one.
        memberStart += gzipped(records[i]).size();
        streamStart += records[i].size();
    }
}

TEST_F(Compression, oneGzipMemberForTheWholeFile) {
    const RecordingSink sink = readArchive(gzipped(joined(records)));
    expectPages(sink);
    // All the records share one member, so even the third page has offset 0 and only streamOffset
    // tells the pages apart. That page is records[4], with four records before it.
    EXPECT_EQ(sink.pages[2].info.offset, 0u);
    EXPECT_EQ(sink.pages[2].info.streamOffset,
              records[0].size() + records[1].size() + records[2].size() + records[3].size());
}

TEST_F(Compression, memberEndingAnywhereNearABlockOfInputIsFollowedByTheNext) {
    // The inflater is fed in blocks, and reads a few bytes ahead that it gives back at a
    // member's end: a member ending anywhere against a block's end must leave the next whole.
    RecordToWrite filler;
    // A metadata record gives no page, so the one page expected below must come from the second
    // member.
    filler.type = "metadata";
    filler.contentType = "application/octet-stream";
    // Random bytes hardly shrink under gzip, so this content alone fills most of the 131072 bytes
    // the member is brought to. The fixed seed keeps it the same from run to run.
    std::mt19937 random(1);
    for (int i = 0; i < 110000; ++i) {
        filler.content.push_back(static_cast<char>(random() & 0xffu));
    }
    const std::string first = warcRecord(filler);
    const std::string second = gzipped(records[2]);
    // The 40 sizes run from 131052 to 131091, so the member ends before, on and after 131072.
    for (std::size_t end = 131072 - 20; end < 131072 + 20; ++end) {
        const std::string archive = gzippedToSize(first, end) + second;
        // The empty list feeds the archive at once. With 4096 a piece also ends exactly at 131072,
        // which is 32 times that size.
        for (const std::vector<std::size_t>& pieces :
             {std::vector<std::size_t>{}, std::vector<std::size_t>{4096}}) {
            const RecordingSink sink = readArchive(archive, pieces);
            ASSERT_EQ(sink.pages.size(), 1u) << end;
            EXPECT_EQ(sink.pages[0].bytes, pages[1]) << end;
            EXPECT_EQ(sink.pages[0].info.offset, end);
            EXPECT_TRUE(sink.problems.empty()) << end;
        }
    }
}

TEST_F(Compression, bodyOfGzipMembersEndingAnywhereIsDecodedWhole) {
    const std::string page = htmlPage(5, 40000);
    // Here the members are inside the record's body and the archive itself is not compressed. The
    // first one ends at 16364 to 16403 bytes.
    for (std::size_t end = 16384 - 20; end < 16384 + 20; ++end) {
        RecordToWrite entry;
        // Two gzip members in a row make one body, so decoding has to go on after the first one
        // ends to reach the page's second half.
        entry.content =
            httpResponse(gzippedToSize(page.substr(0, 20000), end) + gzipped(page.substr(20000)),
                         {"Content-Type: text/html", "Content-Encoding: gzip"});
        const RecordingSink sink = readArchive(warcRecord(entry));
        ASSERT_EQ(sink.pages.size(), 1u);
        EXPECT_EQ(sink.pages[0].bytes, page) << end;
        EXPECT_TRUE(sink.problems.empty()) << end;
    }
}

TEST_F(Compression, zstdFramesWithAndWithoutDictionary) {
    const std::string dictionary = htmlPage(99, 4000) + "WARC/1.1\r\nWARC-Type: response\r\n";
    struct Case {
        const char* name;
        std::string start;
        std::string dictionary;
    };
    const Case cases[] = {
        {"no dictionary", "", ""},
        {"dictionary as it is", zstdDictionaryFrame(dictionary, false), dictionary},
        {"dictionary compressed", zstdDictionaryFrame(dictionary, true), dictionary},
    };
    for (const Case& c : cases) {
        std::string archive = c.start;
        std::vector<std::uint64_t> frameStarts;
        for (const std::string& record : records) {
            // Taken before the frame is appended, so it is the frame's own start. Behind a
            // dictionary frame the first value is that frame's size.
            frameStarts.push_back(archive.size());
            archive += zstdCompressed(record, c.dictionary);
        }
        const RecordingSink sink = readArchive(archive);
        // expectPages does not know which case it checks; the trace adds the name to its failures.
        SCOPED_TRACE(c.name);
        expectPages(sink);
        for (std::size_t i = 0; i < sink.pages.size(); ++i) {
            EXPECT_EQ(sink.pages[i].info.offset, frameStarts[2 * i]);
        }
        EXPECT_EQ(warcCompressionOf(archive), ArchiveCompression::zstd);
    }
}

TEST_F(Compression, zstdFrameNeedingAMissingDictionaryIsNamed) {
    const std::string dictionary = htmlPage(99, 4000);
    // The first frame needs a dictionary that the archive does not carry, the second needs none.
    // The failure costs only its own page: it is reported at offset 0, and reading goes on to the
    // frame that holds pages[1].
    const RecordingSink sink =
        readArchive(zstdCompressed(records[0], dictionary) + zstdCompressed(records[2]));
    ASSERT_EQ(sink.pages.size(), 1u);
    EXPECT_EQ(sink.pages[0].bytes, pages[1]);
    ASSERT_FALSE(sink.problems.empty());
    EXPECT_EQ(sink.problems[0].kind, ProblemKind::badCompression);
    EXPECT_EQ(sink.problems[0].offset, 0u);
}

TEST(ArchiveDetection, firstBytesTellWarcAndCompression) {
    RecordToWrite entry;
    entry.content = httpResponse("<p>x</p>");
    const std::string record = warcRecord(entry);
    const std::string html = "<!DOCTYPE html><html><a href=x>WARC/1.0</a></html>";
    struct Case {
        const char* name;
        std::string bytes;
        // No value means that the bytes are not taken for WARC, which differs from none, a WARC
        // archive without compression.
        std::optional<ArchiveCompression> expected;
    };
    // Compressed html gets no value while a compressed record does, so the magic bytes alone do
    // not decide. The html has WARC/1.0 in its middle, where it must not count.
    const Case cases[] = {
        {"plain", record, ArchiveCompression::none},
        {"plain after a blank line", "\r\n" + record, ArchiveCompression::none},
        {"gzip", gzipped(record), ArchiveCompression::gzip},
        {"gzip, start only", gzipped(record + htmlPage(1, 9000)).substr(0, 1000),
         ArchiveCompression::gzip},
        {"zstd", zstdCompressed(record), ArchiveCompression::zstd},
        {"dictionary frame cut", zstdDictionaryFrame(html, false).substr(0, 20),
         ArchiveCompression::zstd},
        {"html", html, std::nullopt},
        {"gzipped html", gzipped(html), std::nullopt},
        {"zstd html", zstdCompressed(html), std::nullopt},
        {"WARC without version", "WARC/x\r\n", std::nullopt},
        {"empty", "", std::nullopt},
        {"gzip magic alone", "\x1f\x8b", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(warcCompressionOf(c.bytes), c.expected) << c.name;
    }
}

TEST(ArchiveDetection, readerSaysTheCompressionItFound) {
    RecordingSink sink;
    ArchiveReader reader(sink);
    EXPECT_FALSE(reader.compression().has_value());
    // Four bytes lie within the gzip header and hold no content yet, but the reader already names
    // gzip.
    reader.feed(gzipped("WARC/1.0\r\n").substr(0, 4));
    EXPECT_EQ(reader.compression(), ArchiveCompression::gzip);
}

}  // namespace
}  // namespace quorvel::testing
