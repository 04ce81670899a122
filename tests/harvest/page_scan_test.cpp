// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "page_scan.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "anchor_scan.h"
#include "extract_edition.h"
#include "headless_view.h"
#include "stream_lines.h"
#include "temp_dir.h"

namespace quorvel {
namespace {

using testing::CurrentDirectory;
using testing::TempDir;
using namespace std::string_literals;

// The window's list of a page: "Open HTML" on it, as a file.
std::string windowRecords(const std::string& page, bool sort) {
    const TempDir dir;
    const CurrentDirectory inside(dir.path());
    testing::writeBytes("page.html", page);
    testing::HeadlessView view;
    view.sortOn = sort;
    scanAnchors(view, "page.html", kFullExtractEdition);
    return std::string(view.text());
}

std::string streamedRecords(const std::string& page, std::size_t pieceBytes, bool sort) {
    PageScan scan({sort, false});
    for (std::size_t at = 0; at < page.size(); at += pieceBytes) {
        scan.feed(std::string_view(page).substr(at, pieceBytes));
    }
    return scan.finish().records;
}

std::string utf16le(const std::u16string& text) {
    std::string bytes = "\xFF\xFE";
    for (const char16_t unit : text) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes;
}

// A page fed in pieces of any size, whatever they cut (a CR LF, a UTF-16 surrogate pair, an
// anchor's "<a"), gives the list the window gives for the page's file, sorted or not.
TEST(PageScan, givesTheWindowsListWhateverThePieces) {
    std::string longLine;
    while (longLine.size() < (300u << 10)) {
        longLine += "<a href=\"http://long.example/\">long line</a> ";
    }
    std::string manyLines;
    for (int n = 0; manyLines.size() < (200u << 10); ++n) {
        manyLines += "<A HREF=\"http://b.example/" + std::to_string(n) + "\">Zeta " +
                     std::to_string(n % 7) + "</A>\r\n<a href=\"http://a.example/\">alpha</a>\r";
    }
    const std::vector<std::string> pages = {
        "<a href=\"http://x.example/\">plain</a>\n<a href=\"rel.html\">relative</a>\n",
        "<p><a href=\"http://x.example/\">across\r\nlines</a></p>\r\n<a\nhref=\"http://y/\">y</a>",
        std::string("<meta charset=\"windows-1251\"><a href=\"http://ru.example/\">") +
            "\xD1\xF1\xFB\xEB\xEA\xE0</a>",
        "<a href=\"http://nul.example/\">before</a>\n\0<a href=\"http://after.example/\">after</a>"s,
        utf16le(u"<a href=\"http://u.example/\">\U0001F517 link \u00E9</a>\r\n<a href=\"h\">x</a>"),
        longLine,
        manyLines,
        "",
        "no anchors at all",
    };
    for (const std::string& page : pages) {
        SCOPED_TRACE(page.substr(0, 60));
        for (const bool sort : {false, true}) {
            const std::string expected = windowRecords(page, sort);
            for (const std::size_t pieceBytes :
                 {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7}, std::size_t{4096},
                  std::size_t{70000}, page.size() + 1}) {
                EXPECT_TRUE(streamedRecords(page, pieceBytes, sort) == expected)
                    << "pieces of " << pieceBytes << (sort ? ", sorted" : "");
            }
        }
    }
}

// A page's encoding is found as the window finds it: the page's declaration, its BOM, and the
// list's encoding UTF-8 for a UTF-16 page.
TEST(PageScan, findsThePagesEncodingAsTheWindowDoes) {
    struct Case {
        std::string page;
        const char* encoding;
        const char* listEncoding;
    };
    const Case cases[] = {
        {"<meta charset=\"koi8-r\"><a href=\"http://x/\">\xF3</a>", "KOI8-R", "KOI8-R"},
        {"<a href=\"http://x/\">caf\xC3\xA9</a>", "UTF-8", "UTF-8"},
        {utf16le(u"<a href=\"http://x/\">x</a>"), "UTF-16LE", "UTF-8"},
    };
    for (const Case& c : cases) {
        PageScan scan({false, false});
        scan.feed(c.page);
        const PageScan::Result result = scan.finish();
        EXPECT_EQ(result.encoding.name, c.encoding);
        EXPECT_EQ(result.listEncoding, c.listEncoding);
    }
}

// The first <base> with an href, quoted or not, over a line break or a piece's end.
TEST(PageScan, findsThePagesBase) {
    struct Case {
        std::string page;
        std::optional<std::string> base;
    };
    const Case cases[] = {
        {"<head><base href=\"http://b.example/dir/\"></head><a href=\"x\">x</a>",
         "http://b.example/dir/"},
        {"<BASE target=_top HREF='http://q.example/'>", "http://q.example/"},
        {"<base\nhref=http://u.example/a/>", "http://u.example/a/"},
        {"<base target=\"_blank\"><base href=\"http://second.example/\">",
         "http://second.example/"},
        {"<basefont href=\"http://no.example/\"><a href=\"x\">", std::nullopt},
        {"<a href=\"http://x/\">no base</a>", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        for (const std::size_t pieceBytes : {std::size_t{1}, std::size_t{5}, c.page.size()}) {
            PageScan scan({false, true});
            for (std::size_t at = 0; at < c.page.size(); at += pieceBytes) {
                scan.feed(std::string_view(c.page).substr(at, pieceBytes));
            }
            EXPECT_EQ(scan.finish().baseHref, c.base) << pieceBytes;
        }
    }
}

}  // namespace
}  // namespace quorvel
