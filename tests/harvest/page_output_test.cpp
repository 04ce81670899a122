// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "page_output.h"

#include <gtest/gtest.h>

#include <string>

#include "url_resolution.h"

namespace quorvel {
namespace {

PageScan::Result scanned(const std::string& page) {
    PageScan scan({false, true});
    scan.feed(page);
    return scan.finish();
}

std::string output(const std::string& page, const OutputOptions& options,
                   const PageOrigin& origin = {"site/page.html", "file:///site/page.html", {}}) {
    std::string out = outputHeader(options);
    appendPageOutput(scanned(page), origin, options, out);
    return out;
}

// In CSV a field is quoted where it holds a comma, a quote, CR or LF, its quotes doubled; in
// JSON Lines what RFC 8259 asks is escaped; both UTF-8, one row a link line.
TEST(PageOutput, csvAndJsonLinesHoldEachLinkLineAsText) {
    const std::string page =
        "<a href=\"http://x.example/a,b\">Say \"hi\", then\\go</a>\n"
        "<a href=\"https://y.example/\">caf\xC3\xA9\x01</a>\n"
        "<a href=\"/relative\">not http</a>\n";
    EXPECT_EQ(output(page, {OutputFormat::Csv}),
              "page,address,text\r\n"
              "site/page.html,\"http://x.example/a,b\",\"Say \"\"hi\"\", then\\go\"\r\n"
              "site/page.html,https://y.example/,caf\xC3\xA9\x01\r\n");
    EXPECT_EQ(output(page, {OutputFormat::Jsonl}),
              "{\"page\":\"site/page.html\",\"address\":\"http://x.example/a,b\",\"text\":"
              "\"Say \\\"hi\\\", then\\\\go\"}\n"
              "{\"page\":\"site/page.html\",\"address\":\"https://y.example/\",\"text\":"
              "\"caf\xC3\xA9\\u0001\"}\n");
}

// Lines and records are the page's own bytes, as the window writes them; CSV and JSON Lines
// decode them from the page's encoding, an archive's HTTP charset first, and a byte that does
// not decode is U+FFFD.
TEST(PageOutput, textIsDecodedFromThePagesEncodingOnlyWhereAsked) {
    const std::string page = "<a href=\"http://x/\">\xD1\xF1\xFB\xEB\xEA\xE0</a>";
    const OutputOptions lines{OutputFormat::Lines, " , "};
    EXPECT_EQ(output("<meta charset=\"windows-1251\">" + page, lines),
              "http://x/ , \xD1\xF1\xFB\xEB\xEA\xE0\r\n");
    EXPECT_EQ(output("<meta charset=\"windows-1251\">" + page, {OutputFormat::Records}),
              "<a href=\"http://x/\">\xD1\xF1\xFB\xEB\xEA\xE0</a><br>\r\n");
    const OutputOptions csv{OutputFormat::Csv};
    EXPECT_EQ(output("<meta charset=\"windows-1251\">" + page, csv),
              "page,address,text\r\nsite/page.html,http://x/,Ссылка\r\n");
    // The HTTP header's charset comes first, as in browsers.
    EXPECT_EQ(output(page, csv, {"http://x/", "http://x/", "koi8-r"}),
              "page,address,text\r\nhttp://x/,http://x/,яЯШКЙЮ\r\n");
    // Not UTF-8 and not declared: Windows-1252, as the window shows it.
    EXPECT_EQ(output("<a href=\"http://x/\">caf\xE9</a>", csv),
              "page,address,text\r\nsite/page.html,http://x/,café\r\n");
    EXPECT_EQ(output("<meta charset=\"shift_jis\"><a href=\"http://x/\">\x82\xA0\x82</a>", csv),
              "page,address,text\r\nsite/page.html,http://x/,あ\xEF\xBF\xBD\r\n");
    // In UTF-8, one U+FFFD for each longest start of a sequence, as in browsers.
    EXPECT_EQ(output("<meta charset=\"utf-8\"><a href=\"http://x/\">a\xE2\x82"
                     "b\xC3\xA9\xFF</a>",
                     csv),
              "page,address,text\r\nsite/page.html,http://x/,a\xEF\xBF\xBD"
              "b\xC3\xA9\xEF\xBF\xBD\r\n");
}

// With --resolve each address is resolved against the page's base (its <base href>, resolved in
// turn against the page's address), after a browser's clean-up, and kept when http or https.
// (The record has its runs of spaces cut to one, as the window's list has.)
TEST(PageOutput, resolvedAddressesAreKeptWhenTheyAreHttp) {
    const OutputOptions options{OutputFormat::Csv, " , ", true};
    const PageOrigin origin{
        "http://site.example/dir/page.html", "http://site.example/dir/page.html", {}};
    EXPECT_EQ(output("<a href=\"../up.html\">up</a>\n<a href=\"  other page.html\t\">sp</a>\n"
                     "<a href=\"mailto:x@y\">mail</a>\n<a href=\"//cdn.example/x\">cdn</a>\n"
                     "<a href=\"#top\">top</a>\n<a href=\"q?a=1&b=%41%zz\">query</a>\n",
                     options, origin),
              "page,address,text,url\r\n"
              "http://site.example/dir/page.html,../up.html,up,http://site.example/up.html\r\n"
              "http://site.example/dir/page.html, other page.html\t,sp,"
              "http://site.example/dir/other%20page.html\r\n"
              "http://site.example/dir/page.html,//cdn.example/x,cdn,http://cdn.example/x\r\n"
              "http://site.example/dir/page.html,#top,top,"
              "http://site.example/dir/page.html#top\r\n"
              "http://site.example/dir/page.html,q?a=1&b=%41%zz,query,"
              "http://site.example/dir/q?a=1&b=%41%25zz\r\n");
    EXPECT_EQ(output("<base href=\"/base/\"><a href=\"x.html\">x</a>", options, origin),
              "page,address,text,url\r\n"
              "http://site.example/dir/page.html,x.html,x,http://site.example/base/x.html\r\n");
    // A file's base is its file:// URL: its relative links are not http.
    EXPECT_EQ(output("<a href=\"x.html\">x</a>", options), "page,address,text,url\r\n");
    EXPECT_EQ(fileUrl("/a b/c#d.html"), "file:///a%20b/c%23d.html");
}

}  // namespace
}  // namespace quorvel
