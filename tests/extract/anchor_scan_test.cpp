// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "anchor_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <random>
#include <vector>

#include "exceptions.h"
#include "scan_fixture.h"
#include "stop_request.h"

namespace quorvel {
namespace {

using testing::CommandTest;
using testing::readBytes;
namespace fs = std::filesystem;

struct ScanCase {
    const char* name;
    std::string html;
    std::string records;  // the view's text afterwards
};

void PrintTo(const ScanCase& c, std::ostream* out) {
    *out << c.name;
}

class AnchorScanCases : public CommandTest, public ::testing::WithParamInterface<ScanCase> {};

TEST_P(AnchorScanCases, writesTheRecordsToTheViewAndTheWorkingFile) {
    const ScanCase& c = GetParam();
    view.setViewText("the user's old list\r\n");
    scanAnchors(view, page(c.html), kFullExtractEdition);

    EXPECT_EQ(view.text(), c.records);
    EXPECT_EQ(readBytes("urlsave.txt"), c.records);
    const auto count = static_cast<long long>(std::count(c.records.begin(), c.records.end(), '\n'));
    EXPECT_EQ(view.status,
              count == 0 ? "earlier status" : " Writing Line #: " + std::to_string(count));
    EXPECT_EQ(view.statusUpdates, count);
}

const ScanCase kScanCases[] = {
    {"plainAnchor", "<p><a href=\"http://x.org/\">X</a></p>",
     "<a href=\"http://x.org/\">X</a><br>\r\n"},
    {"twoAnchorsOnALine", "<a href=\"1\">one</a> and <a href=\"2\">two</a>",
     "<a href=\"1\">one</a><br>\r\n<a href=\"2\">two</a><br>\r\n"},
    {"anchorOverTwoLinesJoinsWithNothing", "<a href=\"h\">\r\nText</a>\r\n",
     "<a href=\"h\">Text</a><br>\r\n"},
    {"spacesAcrossALineBreakBecomeOne", "<a  href=\"h\">   \n   Text   here</a>",
     "<a href=\"h\"> Text here</a><br>\r\n"},
    {"spacesOutsideAnchorsAreNotRecorded", "x     y <a   b>c</a>", "<a b>c</a><br>\r\n"},
    {"tabsStay", "<a\thref=\"h\">\t\tx</a>", "<a\thref=\"h\">\t\tx</a><br>\r\n"},
    {"capitalsKeptAndTheEndingIsLowerCase", "<A HREF=\"H\">T</A>", "<A HREF=\"H\">T</a><br>\r\n"},
    {"lessThanEndingALineOpensNothing", "x<\na href=\"h\">y</a>", "/a><br>\r\n"},
    {"slashEndingALineClosesNothing", "<a>t</\na>more", ""},
    {"lessThanEndingALineInsideAnAnchorIsCaptured", "<a>x<\ny</a>", "<a>x<y</a><br>\r\n"},
    {"strayClosingTagIsARecordOfItsOwn", "text</a> more", "/a><br>\r\n"},
    {"unclosedAnchorIsDropped", "<a href=\"x\">never closed\nstill open", ""},
    {"abbrInsideAnAnchorEndsTheRecordEarly", "<a href=\"h\">x<abbr>y</abbr>z</a>",
     "<a href=\"h\">x<abbr>y</a><br>\r\n/a><br>\r\n"},
    {"anyTagStartingWithAOpensAndCloses", "<address>Home</ADDRESS><area shape=x></a>",
     "<address>Home</a><br>\r\n<area shape=x></a><br>\r\n"},
    {"secondOpeningWhileCapturingChangesNothing", "<a>1<a>2</a>", "<a>1<a>2</a><br>\r\n"},
    {"textAfterTheClosingTagIsNotCaptured", "<a>x</a>tail<b>bold</b><a>y</a>",
     "<a>x</a><br>\r\n<a>y</a><br>\r\n"},
    {"noAnchors", "<html><body><p>nothing</p></body></html>\n", ""},
    {"emptyFile", "", ""},
    {"nulEndsTheInput", std::string("<a>1</a>\0<a>2</a>", 17), "<a>1</a><br>\r\n"},
    {"loneCrAndLfCrBreaks", "<a>1\r2</a>\n\r<a>3</a>", "<a>12</a><br>\r\n<a>3</a><br>\r\n"},
    {"bytesAboveAsciiPassThrough", "<a href=\"h\">caf\xc3\xa9 \xe9t\xe9 \x81</a>",
     "<a href=\"h\">caf\xc3\xa9 \xe9t\xe9 \x81</a><br>\r\n"},
};

INSTANTIATE_TEST_SUITE_P(Scan, AnchorScanCases, ::testing::ValuesIn(kScanCases),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

class AnchorScan : public CommandTest {};

TEST_F(AnchorScan, sortsCaseInsensitivelyOnlyWhenCheckedInTheFullEdition) {
    const std::string html = "<a>c</a><a>B</a><a>a</a>";
    const std::string fileOrder = "<a>c</a><br>\r\n<a>B</a><br>\r\n<a>a</a><br>\r\n";
    const std::string sortedOrder = "<a>a</a><br>\r\n<a>B</a><br>\r\n<a>c</a><br>\r\n";
    struct Case {
        ExtractEdition edition;
        bool checked;
        std::string expected;
    };
    const Case cases[] = {
        {kFullExtractEdition, true, sortedOrder},
        {kFullExtractEdition, false, fileOrder},
        {kLeanExtractEdition, true, fileOrder},
    };
    for (const Case& c : cases) {
        view.sortOn = c.checked;
        scanAnchors(view, page(html), c.edition);
        EXPECT_EQ(view.text(), c.expected);
        EXPECT_EQ(readBytes("urlsave.txt"), c.expected);
    }
}

TEST_F(AnchorScan, sortedRecordsReachTheViewWithTheEncodingTheSortReadThemIn) {
    struct Case {
        const char* name;
        std::string html;
        bool sorted;
        std::optional<ByteEncoding> given;  // none: the view works it out itself
    };
    const Case cases[] = {
        {"UTF-8", "<a>\xc3\xa9t\xc3\xa9</a><a>b</a>", true, ByteEncoding::Utf8},
        {"Windows-1252", "<a>\xe9t\xe9</a><a>b</a>", true, ByteEncoding::Windows1252},
        {"not sorted", "<a>\xe9t\xe9</a><a>b</a>", false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view.sortOn = c.sorted;
        scanAnchors(view, page(c.html), kFullExtractEdition);
        EXPECT_EQ(view.givenEncoding, c.given);
    }
}

TEST_F(AnchorScan, fileThatCannotBeOpenedLeavesViewStatusAndWorkingFileAlone) {
    testing::writeBytes("urlsave.txt", "<a>earlier</a><br>\r\n");
    view.setViewText("the user's edited list\r\n");
    const std::string missing = dir.file("missing.html");
    try {
        scanAnchors(view, missing, kFullExtractEdition);
        FAIL() << "no error raised";
    } catch (const EFOpenError& error) {
        EXPECT_STREQ(error.what(), ("Cannot open file " + missing).c_str());
    }
    EXPECT_EQ(view.text(), "the user's edited list\r\n");
    EXPECT_EQ(view.status, "earlier status");
    EXPECT_EQ(readBytes("urlsave.txt"), "<a>earlier</a><br>\r\n");
}

// A view that asks the command to stop at the first stop point of one kind.
class StoppingView : public testing::HeadlessView {
  public:
    enum class At { InputRead, CheckStop, WorkDone };
    explicit StoppingView(At at) : at_(at) {}
    void inputRead(std::size_t /*readBytes*/, std::size_t /*totalBytes*/) override {
        stopIf(At::InputRead);
    }
    void workDone(std::size_t /*done*/, std::size_t /*total*/) override { stopIf(At::WorkDone); }
    void checkStop() const override { stopIf(At::CheckStop); }

  private:
    void stopIf(At at) const {
        if (at == at_) {
            throw CommandCancelled();
        }
    }
    At at_;
};

// Every way through a scan looks at the stop request, and a stop leaves the working file alone:
// a page read in lines, a page in UTF-16 (read whole, then decoded and scanned in pieces), and the
// sort, of a UTF-8 list and of one in its own encoding (converted in pieces to be compared).
TEST_F(AnchorScan, aStopAskedForInAnyStepEndsTheScanAndLeavesTheWorkingFile) {
    std::string ascii;
    std::string cyrillic = "<meta charset=\"windows-1251\">\n";
    for (int i = 0; i < 200'000; ++i) {
        const std::string n = std::to_string((i * 7919) % 200'000);
        ascii.append("<a href=\"http://x.example/").append(n).append("\">link ").append(n);
        ascii.append("</a>\n");
        cyrillic.append("<a href=\"http://x.example/").append(n).append("\">");
        cyrillic.append("\xF1\xF1\xFB\xEB\xEA\xE0 ").append(n).append("</a>\n");
    }
    std::string utf16 = "\xFF\xFE";
    for (const char c : ascii) {
        utf16 += c;
        utf16 += '\0';
    }
    using At = StoppingView::At;
    struct Case {
        const char* name;
        const std::string& html;
        bool sorted;
        At at;
    };
    const Case cases[] = {
        {"a page read in lines", ascii, false, At::InputRead},
        {"a page in UTF-16, decoded", utf16, false, At::CheckStop},
        {"a UTF-8 list, sorted", ascii, true, At::WorkDone},
        {"a windows-1251 list, converted to be sorted", cyrillic, true, At::CheckStop},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::writeBytes("urlsave.txt", "<a>earlier</a><br>\r\n");
        StoppingView stopping(c.at);
        stopping.sortOn = c.sorted;
        EXPECT_THROW(scanAnchors(stopping, page(c.html), kFullExtractEdition), CommandCancelled);
        EXPECT_EQ(readBytes("urlsave.txt"), "<a>earlier</a><br>\r\n");
    }
}

TEST_F(AnchorScan, unwritableCurrentDirectoryKeepsTheSortedRecordsInTheView) {
    const std::string html = page("<a>b</a><a>a</a>");
    const fs::path folder = dir.unwritableFolder();
    testing::CurrentDirectory inLocked(folder);
    view.sortOn = true;
    try {
        scanAnchors(view, html, kFullExtractEdition);
        FAIL() << "no error raised";
    } catch (const EFCreateError& error) {
        EXPECT_STREQ(error.what(), "Cannot create file urlsave.txt");
    }
    EXPECT_EQ(view.text(), "<a>a</a><br>\r\n<a>b</a><br>\r\n");
    EXPECT_FALSE(fs::exists(folder / "urlsave.txt"));
}

}  // namespace
}  // namespace quorvel

namespace quorvel {
namespace {

// The scan as the plain character-at-a-time procedure: take the first character off the line
// buffer, opening test, capture, closing test; collapse passes repeated until no double space.
std::string referenceRecords(const std::vector<std::string>& lines) {
    const auto collapse = [](std::string text) {
        for (std::size_t at; (at = text.find("  ")) != std::string::npos;) {
            text.erase(at, 1);
        }
        return text;
    };
    const auto upper = [](char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; };
    std::string view;
    std::string capture;
    bool capturing = false;
    for (const std::string& line : lines) {
        std::string buffer = collapse(line);
        while (!buffer.empty()) {
            const char c = buffer[0];
            buffer.erase(0, 1);
            if (c == '<' && !buffer.empty() && upper(buffer[0]) == 'A') {
                capturing = true;
            }
            if (capturing) {
                capture += c;
            }
            if (c == '<' && buffer.size() >= 2 && buffer[0] == '/' && upper(buffer[1]) == 'A') {
                capturing = false;
                view += collapse(capture + "/a><br>") + "\r\n";
                capture.clear();
            }
        }
    }
    return view;
}

TEST(AnchorScanner, agreesWithTheCharacterAtATimeProcedureOnRandomLines) {
    std::mt19937 random(1215);
    const std::string alphabet = "<<aA/  x";
    for (int round = 0; round < 5000; ++round) {
        std::vector<std::string> lines(random() % 5);
        for (std::string& line : lines) {
            line.resize(random() % 40);
            for (char& c : line) {
                c = alphabet[random() % alphabet.size()];
            }
        }
        const std::string expected = referenceRecords(lines);
        testing::HeadlessView view;
        AnchorScanner scanner(view);
        for (const std::string& line : lines) {
            scanner.scanLine(line);
        }
        ASSERT_EQ(view.text(), expected) << ::testing::PrintToString(lines);

        // The same lines in pieces cut anywhere, as a line longer than a block comes.
        testing::HeadlessView piecesView;
        AnchorScanner piecesScanner(piecesView);
        for (const std::string_view line : lines) {
            std::string_view rest = line;
            while (!rest.empty() && random() % 2 == 0) {
                const std::size_t cut = random() % (rest.size() + 1);
                piecesScanner.scanPiece(rest.substr(0, cut), false);
                rest.remove_prefix(cut);
            }
            piecesScanner.scanPiece(rest, true);
        }
        ASSERT_EQ(piecesView.text(), expected) << ::testing::PrintToString(lines);
    }
}

}  // namespace
}  // namespace quorvel
