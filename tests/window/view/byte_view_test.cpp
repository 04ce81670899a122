// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "byte_view.h"

#include <gtest/gtest.h>

#include <Qsci/qsciscintilla.h>

#include <string>
#include <thread>
#include <vector>

#include "background_work.h"
#include "list_edit.h"
#include "text_codec.h"

namespace quorvel {
namespace {

// Enough ASCII lines to fill several of the pieces that go to the document as they come.
std::vector<std::string> asciiLines(std::size_t bytes) {
    std::vector<std::string> lines;
    for (std::size_t size = 0; size < bytes; size += lines.back().size() + 2) {
        lines.push_back("<a href=\"http://example.org/" + std::to_string(lines.size()) +
                        "\">link</a><br>");
    }
    return lines;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text.append(line).append("\r\n");
    }
    return text;
}

std::string viewBytes(ByteView& view) {
    return std::string(view.bytes().get());
}

const std::string kUtf8 = "<a>Caf\xc3\xa9</a><br>";  // valid UTF-8 beyond ASCII
const std::string kLegacy = "<a>Caf\xe9</a><br>";    // é in Windows-1252, not UTF-8

// Lines appended from a command's thread, as they come, must read in the view exactly as the
// whole text decodes, whichever line decides the encoding and wherever it stands.
TEST(ByteView, linesLoadedAsTheyComeReadAsTheWholeTextDecodes) {
    const std::vector<std::string> bulk = asciiLines(5u << 20);
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        bool legacy;
    };
    std::vector<Case> cases = {
        {"ASCII only", bulk, false},
        {"UTF-8 after ASCII", bulk, false},
        {"Windows-1252 after ASCII", bulk, true},
        {"Windows-1252 after UTF-8 after ASCII", bulk, true},
        {"UTF-8 first, then ASCII", {kUtf8}, false},
        {"Windows-1252 first, then ASCII", {kLegacy}, true},
        {"UTF-8-looking bytes after Windows-1252", bulk, true},
    };
    cases[1].lines.push_back(kUtf8);
    cases[2].lines.push_back(kLegacy);
    cases[3].lines.push_back(kUtf8);
    cases[3].lines.insert(cases[3].lines.end(), bulk.begin(), bulk.end());
    cases[3].lines.push_back(kLegacy);
    cases[4].lines.insert(cases[4].lines.end(), bulk.begin(), bulk.end());
    cases[5].lines.insert(cases[5].lines.end(), bulk.begin(), bulk.end());
    cases[6].lines.push_back(kLegacy);
    cases[6].lines.insert(cases[6].lines.end(), bulk.begin(), bulk.end());
    cases[6].lines.push_back(kUtf8);

    ListEdit widget;
    ByteView view(widget);
    for (const Case& c : cases) {
        const std::string bytes = joined(c.lines);
        runServicingWindow([&] {
            view.clear(true, [&bytes](std::size_t) { return bytes.size(); });
            for (const std::string& line : c.lines) {
                view.appendLine(line);
            }
            view.commit();
        });
        const std::string shown = c.legacy ? windows1252ToUtf8(bytes) : bytes;
        EXPECT_EQ(widget.text().toUtf8().toStdString() == shown, true) << c.name;
        EXPECT_EQ(viewBytes(view) == bytes, true) << c.name;
        EXPECT_EQ(widget.SendScintilla(QsciScintillaBase::SCI_CANUNDO), 0) << c.name;
    }
}

TEST(ByteView, replacedTextIsShownInTheEncodingGivenAndGivenBackAsBytes) {
    ListEdit widget;
    ByteView view(widget);
    const std::string bulk = joined(asciiLines(5u << 20));
    std::string utf8Text = bulk;
    utf8Text.append(kUtf8).append("\r\n");
    std::string legacyText = kLegacy;
    legacyText.append("\r\n").append(bulk);
    for (const auto& text : {std::pair{utf8Text, ByteEncoding::Utf8},
                             std::pair{legacyText, ByteEncoding::Windows1252}}) {
        const std::string& bytes = text.first;
        const ByteEncoding encoding = text.second;
        runServicingWindow([&] {
            view.clear();
            view.appendLine("replaced");
            view.replace(bytes, encoding);
        });
        const std::string shown =
            encoding == ByteEncoding::Windows1252 ? windows1252ToUtf8(bytes) : bytes;
        EXPECT_TRUE(widget.text().toUtf8().toStdString() == shown);
        EXPECT_TRUE(viewBytes(view) == bytes);
    }
}

TEST(ByteView, linesAppendedToTextTheViewHadFollowIt) {
    ListEdit widget;
    ByteView view(widget);
    view.setBytes("typed\r\n");
    view.appendLine(kLegacy);
    view.commit();
    EXPECT_EQ(viewBytes(view), "typed\r\n" + kLegacy + "\r\n");
    EXPECT_EQ(widget.text().toUtf8().toStdString(),
              "typed\r\n" + windows1252ToUtf8(kLegacy) + "\r\n");
}

// Every document the view gives the widget keeps 64-bit positions, or lines past 2 GiB would be
// drawn and edited in the wrong place, and has no style bytes.
TEST(ByteView, everyDocumentHoldsPositionsPast2GiBAndNoStyles) {
    ListEdit widget;
    ByteView view(widget);
    const auto options = [&widget] {
        return widget.SendScintilla(QsciScintillaBase::SCI_GETDOCUMENTOPTIONS);
    };
    const long wanted = QsciScintillaBase::SC_DOCUMENTOPTION_TEXT_LARGE |
                        QsciScintillaBase::SC_DOCUMENTOPTION_STYLES_NONE;
    EXPECT_EQ(options(), wanted) << "new view";
    const std::vector<std::string> bulk = asciiLines(5u << 20);
    runServicingWindow([&] {
        view.clear(true);
        for (const std::string& line : bulk) {
            view.appendLine(line);
        }
        view.commit();
    });
    EXPECT_EQ(options(), wanted) << "lines loaded as they came";
    runServicingWindow([&] {
        view.clear();
        view.appendLine("held");
        view.commit();
    });
    EXPECT_EQ(options(), wanted) << "lines held until the end";
    runServicingWindow([&] { view.replace(kLegacy, ByteEncoding::Windows1252); });
    EXPECT_EQ(options(), wanted) << "replaced";
    view.setBytes(kUtf8);
    EXPECT_EQ(options(), wanted) << "set";
}

// A new text shows only once committed; dropped, it leaves the widget's text as it was.
TEST(ByteView, aNewTextReplacesTheWidgetsOnlyWhenCommitted) {
    ListEdit widget;
    ByteView view(widget);
    view.setBytes("the user's\r\n");
    const std::vector<std::string> bulk = asciiLines(9u << 20);
    for (const bool loadAsAppended : {false, true}) {
        runServicingWindow([&] {
            view.clear(loadAsAppended);
            for (const std::string& line : bulk) {
                view.appendLine(line);
            }
        });
        EXPECT_EQ(widget.text(), "the user's\r\n");
        EXPECT_TRUE(view.abandon());
        EXPECT_EQ(viewBytes(view), "the user's\r\n");
    }
    EXPECT_FALSE(view.abandon());
    runServicingWindow([&] {
        view.clear(true);
        view.appendLine(kUtf8);
        view.commit();
    });
    EXPECT_EQ(viewBytes(view), kUtf8 + "\r\n");
}

}  // namespace
}  // namespace quorvel
