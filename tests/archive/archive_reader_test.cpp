// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Which records are pages, and what the sink is told of each.

#include "archive_reader.h"

#include <gtest/gtest.h>

#include "archive_writer.h"
#include "recording_sink.h"

namespace quorvel::testing {
namespace {

// Feeds small archives built in memory to the reader and checks what the sink recorded: the pages,
// their info, the problems and the order of the calls. responseRecord() makes a whole response
// record for tests that care about little but its URI and body. Several tests put a second record
// behind the one under test, because it can be read correctly only if the end of the first was
// found.
std::string responseRecord(const std::string& uri, const std::string& body,
                           const std::string& contentType = "text/html") {
    RecordToWrite entry;
    entry.targetUri = uri;
    entry.content = httpResponse(body, {"Content-Type: " + contentType});
    return warcRecord(entry);
}

TEST(ArchiveReader, eachVersionsRecordsAreRead) {
    for (const char* version : {"1.1", "1.0", "0.18"}) {
        RecordToWrite entry;
        entry.version = version;
        entry.content = httpResponse("<a href=x>x</a>");
        // The same record twice: the second page comes out right only when the first record's
        // length and closing line breaks were read properly under this version.
        const RecordingSink sink = readArchive(warcRecord(entry) + warcRecord(entry));
        ASSERT_EQ(sink.pages.size(), 2u) << version;
        EXPECT_EQ(sink.pages[1].bytes, "<a href=x>x</a>") << version;
        EXPECT_TRUE(sink.problems.empty()) << version;
    }
}

TEST(ArchiveReader, onlyHtmlResponsesAndResourcesArePages) {
    struct Case {
        const char* type;
        const char* warcContentType;
        const char* httpContentType;  // nullptr: the content is not an HTTP response
        bool page;
    };
    // A page needs both the right record type and an HTML media type. The type is compared whole
    // and without regard to case, so "TEXT/HTML; charset=UTF-8" counts and "text/htmlx" does not.
    // A response with no WARC content type is still judged by its HTTP header, while request,
    // revisit, metadata and conversion records are no pages even when they name HTML.
    const Case cases[] = {
        {"response", "application/http; msgtype=response", "text/html", true},
        {"response", "application/http;msgtype=response", "TEXT/HTML; charset=UTF-8", true},
        {"response", "", "application/xhtml+xml", true},
        {"response", "application/http; msgtype=response", "text/plain", false},
        {"response", "application/http; msgtype=response", "text/htmlx", false},
        {"response", "text/dns", nullptr, false},
        {"resource", "text/html", nullptr, true},
        {"resource", "Application/XHTML+XML; charset=utf-8", nullptr, true},
        {"resource", "image/png", nullptr, false},
        {"request", "application/http; msgtype=request", "text/html", false},
        {"revisit", "application/http; msgtype=response", "text/html", false},
        {"metadata", "text/html", nullptr, false},
        {"warcinfo", "application/warc-fields", nullptr, false},
        {"conversion", "text/html", nullptr, false},
    };
    for (const Case& c : cases) {
        RecordToWrite entry;
        entry.type = c.type;
        entry.contentType = c.warcContentType;
        // Without an HTTP content type the bare body is the record's content, as for a resource,
        // where the WARC content type alone describes it.
        entry.content =
            c.httpContentType == nullptr
                ? std::string("<p>body</p>")
                : httpResponse("<p>body</p>", {std::string("Content-Type: ") + c.httpContentType});
        // A page after it shows the record's end was found.
        const RecordingSink sink =
            readArchive(warcRecord(entry) + responseRecord("http://b/", "b"));
        const std::string what = std::string(c.type) + " " + c.warcContentType;
        // The trailing record is a page in each case, so the count is 2 or 1, and back() below is
        // that trailing page.
        ASSERT_EQ(sink.pages.size(), c.page ? 2u : 1u) << what;
        EXPECT_TRUE(sink.problems.empty()) << what;
        if (c.page) {
            EXPECT_EQ(sink.pages[0].bytes, "<p>body</p>") << what;
        }
        EXPECT_EQ(sink.pages.back().bytes, "b") << what;
    }
}

TEST(ArchiveReader, pageInfoCarriesTheRecordsFields) {
    RecordToWrite first;
    first.type = "warcinfo";
    first.contentType = "application/warc-fields";
    first.content = "software: test\r\n";
    RecordToWrite page;
    page.targetUri = "<http://example.com/a?b=c>";
    page.recordId = "<urn:uuid:12345678-aaaa-bbbb-cccc-1234567890ab>";
    page.content =
        httpResponse("<html></html>", {"Content-Type: text/html; charset=\"ISO-8859-1\""});
    const std::string firstRecord = warcRecord(first);
    // The blank line in front and the warcinfo record shift the page, so its offset is checked as
    // 2 plus the first record's size and cannot pass by being zero.
    const RecordingSink sink = readArchive("\r\n" + firstRecord + warcRecord(page));
    ASSERT_EQ(sink.pages.size(), 1u);
    const PageInfo& info = sink.pages[0].info;
    // The angle brackets are taken off the target URI but stay on the record ID, and the quotes
    // around the charset are dropped although contentType keeps them.
    EXPECT_EQ(info.targetUri, "http://example.com/a?b=c");
    EXPECT_EQ(info.recordId, "<urn:uuid:12345678-aaaa-bbbb-cccc-1234567890ab>");
    EXPECT_EQ(info.contentType, "text/html; charset=\"ISO-8859-1\"");
    EXPECT_EQ(info.charset, "ISO-8859-1");
    EXPECT_EQ(info.httpStatus, 200);
    EXPECT_EQ(info.offset, 2 + firstRecord.size());
    // Nothing is compressed here, so both offsets are expected to agree.
    EXPECT_EQ(info.streamOffset, info.offset);
    EXPECT_FALSE(info.truncated);
}

TEST(ArchiveReader, targetUriWithoutBracketsIsKeptAsWritten) {
    const RecordingSink sink = readArchive(responseRecord("http://example.com/plain", "x"));
    ASSERT_EQ(sink.pages.size(), 1u);
    EXPECT_EQ(sink.pages[0].info.targetUri, "http://example.com/plain");
    // The content type is plain "text/html", and no charset is made up for it.
    EXPECT_TRUE(sink.pages[0].info.charset.empty());
}

TEST(ArchiveReader, truncatedRecordIsHarvestedAsFarAsItGoesAndSaysSo) {
    RecordToWrite entry;
    entry.extraFields = {"WARC-Truncated: length"};
    // A gzip body cut by its writer: what decodes is the page, with no problem for the cut.
    const std::string page = htmlPage(7, 40000);
    const std::string encoded = gzipped(page);
    // Content-Length counts the content after the cut, so the WARC record is whole and only the
    // gzip stream inside it ends early.
    entry.content = httpResponse(encoded.substr(0, encoded.size() / 2),
                                 {"Content-Type: text/html", "Content-Encoding: gzip"});
    const RecordingSink sink = readArchive(warcRecord(entry));
    ASSERT_EQ(sink.pages.size(), 1u);
    EXPECT_TRUE(sink.pages[0].info.truncated);
    EXPECT_EQ(sink.pages[0].info.truncatedReason, "length");
    EXPECT_TRUE(sink.pages[0].ended);
    // Checked first because an empty string would pass both the size and the prefix comparison
    // that follow.
    ASSERT_FALSE(sink.pages[0].bytes.empty());
    EXPECT_LT(sink.pages[0].bytes.size(), page.size());
    EXPECT_EQ(page.substr(0, sink.pages[0].bytes.size()), sink.pages[0].bytes);
    EXPECT_TRUE(sink.problems.empty());
}

TEST(ArchiveReader, emptyBodyIsAnEmptyPage) {
    RecordToWrite entry;
    // Zero bytes are no valid gzip stream, yet an empty body is expected to pass as an empty page
    // with no complaint about its encoding.
    entry.content = httpResponse("", {"Content-Type: text/html", "Content-Encoding: gzip"});
    const RecordingSink sink = readArchive(warcRecord(entry));
    ASSERT_EQ(sink.pages.size(), 1u);
    EXPECT_TRUE(sink.pages[0].ended);
    EXPECT_TRUE(sink.pages[0].bytes.empty());
    EXPECT_TRUE(sink.problems.empty());
    EXPECT_EQ(sink.calls, "be");
}

TEST(ArchiveReader, emptyInputHasNothing) {
    const RecordingSink sink = readArchive("");
    // No page is begun and no problem is reported: an empty archive is not a damaged one.
    EXPECT_TRUE(sink.calls.empty());
}

}  // namespace
}  // namespace quorvel::testing
