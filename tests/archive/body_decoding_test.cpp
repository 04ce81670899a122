// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A page's bytes are its HTTP body with the chunks taken off and the content decoded.

#include <gtest/gtest.h>

#include "archive_writer.h"
#include "page_content_decoder.h"
#include "recording_sink.h"

namespace quorvel::testing {
namespace {

// Checks how the reader gets from a stored HTTP body to a page's bytes: chunk framing comes off
// first, then the content encoding, and whatever does not fit its header is kept or reported.
// readBody() puts the given body and fields into one record and adds a second whose body is
// "next". expectPage() compares the first page and makes sure the second was unaffected, so
// trouble in one body is shown not to spill into the following record.
RecordingSink readBody(const std::string& body, const std::vector<std::string>& fields) {
    RecordToWrite entry;
    entry.content = httpResponse(body, fields);
    RecordToWrite next;
    next.targetUri = "http://example.com/next";
    next.content = httpResponse("next");
    return readArchive(warcRecord(entry) + warcRecord(next));
}

// The page decoded, the record after it read as it should be.
void expectPage(const RecordingSink& sink, const std::string& expected) {
    // A failed assertion here leaves this helper but not the test that called it.
    ASSERT_EQ(sink.pages.size(), 2u);
    EXPECT_EQ(sink.pages[0].bytes, expected);
    EXPECT_EQ(sink.pages[1].bytes, "next");
    EXPECT_FALSE(sink.outOfTurn);
}

class BodyDecoding : public ::testing::Test {
  protected:
    // Longer than 65536 bytes, so even the largest chunk size used below needs more than one
    // chunk.
    const std::string page = htmlPage(3, 70000);
};

TEST_F(BodyDecoding, eachContentEncodingIsDecoded) {
    struct Case {
        const char* header;
        std::string body;
    };
    // Names are matched without regard to case, "deflate" is accepted with and without the zlib
    // wrapper, and two gzip members in a row decode to one page.
    const Case cases[] = {
        {"gzip", gzipped(page)},
        {"x-gzip", gzipped(page)},
        {"GZIP", gzipped(page)},
        {"deflate", zlibWrapped(page)},
        {"deflate", rawDeflated(page)},
        {"br", brotliCompressed(page)},
        {"zstd", zstdCompressed(page)},
        {"identity", page},
        {"gzip", gzipped(page.substr(0, 30000)) + gzipped(page.substr(30000))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        const RecordingSink sink = readBody(
            c.body, {"Content-Type: text/html", std::string("Content-Encoding: ") + c.header});
        expectPage(sink, page);
        EXPECT_TRUE(sink.problems.empty());
    }
}

// Left to the sink, a body comes de-chunked but still encoded, its coding named, and the
// sink's decoder gives what the reader gives when it decodes the body itself, with the same
// words for a body that does not decode.
TEST_F(BodyDecoding, aContentEncodingLeftToTheSinkDecodesAsTheReaderDecodes) {
    std::string broken = gzipped(page);
    // Eight bytes of the compressed data are overwritten in place, so the body keeps its length
    // and its header and fails while decoding.
    broken.replace(30, 8, "XXXXXXXX");
    struct Case {
        const char* header;
        std::string body;
        bool chunked;
    };
    const Case cases[] = {
        {"gzip", gzipped(page), false},
        {"br", brotliCompressed(page), true},
        {"deflate", rawDeflated(page), false},
        {"zstd", zstdCompressed(page), true},
        {"gzip", broken, false},
        {"compress", page, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        RecordToWrite entry;
        std::vector<std::string> fields = {"Content-Type: text/html",
                                           std::string("Content-Encoding: ") + c.header};
        if (c.chunked) {
            fields.emplace_back("Transfer-Encoding: chunked");
        }
        entry.content = httpResponse(c.chunked ? chunked(c.body, 999) : c.body, fields);
        const std::string archive = warcRecord(entry);
        const RecordingSink decoded = readArchive(archive);
        // The same archive is read twice, once decoded by the reader and once, through the last
        // argument, with the encoding left alone.
        const RecordingSink left = readArchive(archive, {}, true);
        ASSERT_EQ(left.pages.size(), 1u);
        EXPECT_EQ(left.pages[0].info.contentEncoding, c.header);
        // Compared inside EXPECT_TRUE so that a failure does not print tens of thousands of binary
        // bytes.
        EXPECT_TRUE(left.pages[0].bytes == c.body);
        std::string bytes;
        PageContentDecoder decoder(left.pages[0].info.contentEncoding,
                                   [&](std::string_view piece) { bytes.append(piece); });
        // Pieces of 4000 bytes make the decoder carry its state from one write to the next, since
        // a compressed stream breaks off anywhere at such a border.
        for (std::size_t at = 0; at < c.body.size(); at += 4000) {
            decoder.write(std::string_view(c.body).substr(at, 4000));
        }
        const std::vector<std::string> problems = decoder.finish(false);
        ASSERT_EQ(decoded.pages.size(), 1u);
        EXPECT_TRUE(bytes == decoded.pages[0].bytes);
        // The counts must agree before the messages are compared by index. For the sound bodies
        // both are expected to be empty.
        ASSERT_EQ(problems.size(), decoded.problems.size());
        for (std::size_t i = 0; i < problems.size(); ++i) {
            EXPECT_EQ(problems[i], decoded.problems[i].message);
        }
        // Even for the broken and the unknown encoding the reader reports nothing here, because
        // judging the content is now the decoder's part.
        EXPECT_TRUE(left.problems.empty());
    }
}

TEST_F(BodyDecoding, chunkedBodiesAreDechunkedWhateverTheChunks) {
    // A chunk size of 1 puts framing around every single byte, and 65536 needs a size line of five
    // hexadecimal digits, "10000".
    for (const std::size_t chunkSize : {std::size_t{1}, std::size_t{100}, std::size_t{65536}}) {
        const RecordingSink sink = readBody(
            chunked(page, chunkSize), {"Content-Type: text/html", "Transfer-Encoding: chunked"});
        expectPage(sink, page);
        EXPECT_TRUE(sink.problems.empty()) << chunkSize;
    }
}

TEST_F(BodyDecoding, chunkExtensionsTrailersAndBareLineFeedsAreFraming) {
    // The first chunk is "<a hr", with an extension after its size and a bare line feed after its
    // data; the second is "ef=x>". The Expires line is a trailer field and must not reach the
    // page.
    const std::string body = "5;name=value\r\n<a hr\n5\r\nef=x>\r\n0\r\nExpires: never\r\n\r\n";
    const RecordingSink sink =
        readBody(body, {"Content-Type: text/html", "Transfer-Encoding: chunked"});
    expectPage(sink, "<a href=x>");
    EXPECT_TRUE(sink.problems.empty());
}

TEST_F(BodyDecoding, chunkedThenGzipIsDechunkedAndDecoded) {
    const RecordingSink sink = readBody(
        chunked(gzipped(page), 999),
        {"Content-Type: text/html", "Transfer-Encoding: chunked", "Content-Encoding: gzip"});
    expectPage(sink, page);
    EXPECT_TRUE(sink.problems.empty());
}

TEST_F(BodyDecoding, bodyStoredDechunkedIsTakenAsItStands) {
    // The page starts with "<", which cannot begin a chunk size, so the header is not believed and
    // the body is kept. Unlike a wrong Content-Encoding, this is expected to pass without a
    // problem.
    const RecordingSink sink =
        readBody(page, {"Content-Type: text/html", "Transfer-Encoding: chunked"});
    expectPage(sink, page);
    EXPECT_TRUE(sink.problems.empty());
}

TEST_F(BodyDecoding, bodyStoredDecodedIsTakenAsItStandsAndNamed) {
    for (const char* coding : {"gzip", "deflate", "br"}) {
        SCOPED_TRACE(coding);
        const RecordingSink sink =
            readBody(page, {"Content-Type: text/html", std::string("Content-Encoding: ") + coding});
        expectPage(sink, page);
        ASSERT_EQ(sink.problems.size(), 1u);
        EXPECT_EQ(sink.problems[0].kind, ProblemKind::badContentEncoding);
        // The problem comes between the first page's begin and end, so a sink can tie it to that
        // page, and the next record follows undisturbed.
        EXPECT_EQ(sink.calls, "bpebe");
    }
}

TEST_F(BodyDecoding, unknownContentEncodingIsTakenAsItStandsAndNamed) {
    const RecordingSink sink =
        readBody("compressed?", {"Content-Type: text/html", "Content-Encoding: compress"});
    expectPage(sink, "compressed?");
    ASSERT_EQ(problemKinds(sink), std::vector{ProblemKind::badContentEncoding});
    // The message has to name the encoding that was not understood.
    EXPECT_NE(sink.problems[0].message.find("compress"), std::string::npos);
}

TEST_F(BodyDecoding, chunkFramingBrokenLaterKeepsTheRestAsItStands) {
    // The second chunk says 5 bytes but 7 come before the next line break.
    const std::string body = "4\r\n<a h\r\n5\r\nref=x>\r\n0\r\n\r\n";
    const RecordingSink sink =
        readBody(body, {"Content-Type: text/html", "Transfer-Encoding: chunked"});
    expectPage(sink, "<a href=x>\r\n0\r\n\r\n");
    ASSERT_EQ(problemKinds(sink), std::vector{ProblemKind::badChunks});
    // Counting from 0, the second size line starts at byte 9 and its five data bytes are 12 to 16.
    // Byte 17 should start the line break but is ">", so everything from there on is kept as it
    // stands, the later framing included.
    EXPECT_NE(sink.problems[0].message.find("byte 17"), std::string::npos)
        << sink.problems[0].message;
    EXPECT_EQ(sink.calls, "bpebe");
}

TEST_F(BodyDecoding, chunkedBodyEndingInsideAChunkIsNamed) {
    // The size is hexadecimal, so 16 bytes are announced and 10 come. Those 10 are still the
    // page's.
    const RecordingSink sink =
        readBody("10\r\n<a href=x>", {"Content-Type: text/html", "Transfer-Encoding: chunked"});
    expectPage(sink, "<a href=x>");
    EXPECT_EQ(problemKinds(sink), std::vector{ProblemKind::badChunks});
}

TEST_F(BodyDecoding, bodyFailingMidwayKeepsWhatDecodedThenEnds) {
    std::string body = gzipped(page);
    // Inverting changes each of the 64 bytes while the length stays, so the record's framing is
    // sound and only the decoding fails.
    for (std::size_t i = body.size() / 2; i < body.size() / 2 + 64; ++i) {
        body[i] = static_cast<char>(~body[i]);
    }
    const RecordingSink sink =
        readBody(body, {"Content-Type: text/html", "Content-Encoding: gzip"});
    ASSERT_EQ(sink.pages.size(), 2u);
    // What came before the damage is the page's; after it, the decoder may give some garbage
    // before it finds the damage.
    ASSERT_GT(sink.pages[0].bytes.size(), 1000u);
    EXPECT_EQ(sink.pages[0].bytes.substr(0, 1000), page.substr(0, 1000));
    EXPECT_EQ(sink.calls, "bpebe");
    EXPECT_EQ(problemKinds(sink), std::vector{ProblemKind::badContentEncoding});
    EXPECT_EQ(sink.pages[1].bytes, "next");
}

TEST_F(BodyDecoding, compressedBodyCutShortIsNamed) {
    const std::string body = brotliCompressed(page);
    // The record's length matches the shortened body and no field declares a truncation, so the
    // missing end is reported as a problem of the encoding.
    const RecordingSink sink = readBody(body.substr(0, body.size() - 10),
                                        {"Content-Type: text/html", "Content-Encoding: br"});
    ASSERT_EQ(sink.pages.size(), 2u);
    // Any true beginning of the page is accepted, since how much comes out before the missing
    // bytes depends on the decoder.
    EXPECT_EQ(page.substr(0, sink.pages[0].bytes.size()), sink.pages[0].bytes);
    EXPECT_EQ(sink.calls, "bpebe");
    EXPECT_EQ(problemKinds(sink), std::vector{ProblemKind::badContentEncoding});
}

}  // namespace
}  // namespace quorvel::testing
