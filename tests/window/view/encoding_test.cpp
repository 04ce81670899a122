// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Pages in every language: the view shows each in its own script, and the files keep the page's
// bytes exactly.

#include <gtest/gtest.h>

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QClipboard>
#include <QString>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "encoded_text.h"
#include "encoding_codec.h"
#include "form_fixture.h"

namespace quorvel {
namespace {

using testing::encoded;
using testing::FormTest;
using testing::readBytes;
using testing::russianProse;
using testing::typeText;
using testing::writeBytes;
namespace fs = std::filesystem;

constexpr const char* kHref = "<a href=\"http://x.example/\">";

std::string anchor(const std::string& text) {
    return kHref + text + "</a>";
}
std::string record(const std::string& text) {
    return anchor(text) + "<br>\r\n";
}

// Long texts are compared without printing them whole.
void expectSame(const std::string& actual, const std::string& expected, const char* what) {
    if (expected.size() < 300) {
        EXPECT_EQ(actual, expected) << what;
    } else {
        EXPECT_TRUE(actual == expected) << what << " differs";
    }
}

class PageEncodings : public FormTest {
  protected:
    // Sets an environment variable for as long as the test runs.
    void setEnvironment(const char* name, const char* value) {
        if (const char* old = std::getenv(name)) {
            restore_.emplace_back(name, old);
        } else {
            restore_.emplace_back(name, std::nullopt);
        }
        ::setenv(name, value, 1);
    }
    void TearDown() override {
        for (const auto& [name, value] : restore_) {
            if (value) {
                ::setenv(name.c_str(), value->c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
        FormTest::TearDown();
    }

  private:
    std::vector<std::pair<std::string, std::optional<std::string>>> restore_;
};

// Each page: what the real widget holds, read back, and urlsave.txt and the saved CSV byte for
// byte. Pages whose bytes are not UTF-8 have their lists and CSVs in the page's bytes.
TEST_F(PageEncodings, eachPageShowsItsCharactersAndItsFilesKeepItsBytes) {
    struct Case {
        const char* what;
        std::string page;
        std::string text;   // the link text's bytes in the list and the CSV
        std::string shown;  // the link text as the view shows it, in UTF-8
    };
    const auto declared = [](const char* label, const std::string& text) {
        return "<meta charset=\"" + std::string(label) + "\">" + anchor(text);
    };
    const std::string russian = russianProse(3000);
    const std::string koi8 = encoded(russian, "KOI8-R");
    const std::string utf16le = encoded(anchor("Новости"), "UTF-16LE");
    const std::string utf16be = encoded(anchor("Новости"), "UTF-16BE");
    const Case cases[] = {
        {"windows-1250", declared("windows-1250", "\xA3\xF3\x64\x9F"), "\xA3\xF3\x64\x9F", "Łódź"},
        {"windows-1251", declared("windows-1251", "\xCD\xEE\xE2\xEE\xF1\xF2\xE8"),
         "\xCD\xEE\xE2\xEE\xF1\xF2\xE8", "Новости"},
        {"windows-1252", declared("windows-1252", "caf\xE9 \x80"), "caf\xE9 \x80", "café €"},
        {"windows-1253", declared("windows-1253", "\xD9\xEC\xE5\xE3\xE1"), "\xD9\xEC\xE5\xE3\xE1",
         "Ωμεγα"},
        {"windows-1254", declared("windows-1254", "\xF0\xFD"), "\xF0\xFD", "ğı"},
        {"windows-1255", declared("windows-1255", "\xF9\xEC\xE5\xED"), "\xF9\xEC\xE5\xED", "שלום"},
        {"windows-1256", declared("windows-1256", "\xDA\xD1\xC8\xED"), "\xDA\xD1\xC8\xED", "عربي"},
        {"windows-1257", declared("windows-1257", "\xE0\xE8"), "\xE0\xE8", "ąč"},
        {"windows-1258", declared("windows-1258", "\xF0\xE0"), "\xF0\xE0", "đà"},
        {"ISO-8859-2", declared("iso-8859-2", "\xB1\xE6"), "\xB1\xE6", "ąć"},
        {"ISO-8859-5", declared("iso-8859-5", "\xBD\xDE\xD2\xDE\xE1\xE2\xD8"),
         "\xBD\xDE\xD2\xDE\xE1\xE2\xD8", "Новости"},
        {"ISO-8859-7", declared("iso-8859-7", "\xC5\xEB\xEB\xE7\xED\xE9\xEA\xDC"),
         "\xC5\xEB\xEB\xE7\xED\xE9\xEA\xDC", "Ελληνικά"},
        {"ISO-8859-15", declared("iso-8859-15", "\xA4\xBD"), "\xA4\xBD", "€œ"},
        {"ISO-8859-16, from the standard's index",
         declared("iso-8859-16", "\xDE\x61r\xE3 \xAA\xBA"), "\xDE\x61r\xE3 \xAA\xBA", "Țară Șș"},
        {"KOI8-R", declared("koi8-r", "\xEE\xCF\xD7\xCF\xD3\xD4\xC9"),
         "\xEE\xCF\xD7\xCF\xD3\xD4\xC9", "Новости"},
        {"KOI8-U", declared("koi8-u", "\xF5\xCB\xD2\xC1\xA7\xCE\xC1"),
         "\xF5\xCB\xD2\xC1\xA7\xCE\xC1", "Україна"},
        // As the standard's index has them (ICU's KOI8-U reads box drawing there).
        {"KOI8-U's ў and Ў", declared("koi8-u", "\xAE\xD3\xD4\xC1 \xBE"), "\xAE\xD3\xD4\xC1 \xBE",
         "ўста Ў"},
        {"Shift_JIS", declared("shift_jis", "\x93\xFA\x96\x7B\x8C\xEA"), "\x93\xFA\x96\x7B\x8C\xEA",
         "日本語"},
        {"Shift_JIS's DEL, which ICU reads as IBM's SUB", declared("shift_jis", "\x93\xFA\x7F"),
         "\x93\xFA\x7F", "日\x7F"},
        {"EUC-JP", declared("euc-jp", "\xC6\xFC\xCB\xDC\xB8\xEC"), "\xC6\xFC\xCB\xDC\xB8\xEC",
         "日本語"},
        // As the standard's index has them, and browsers show them (not WAVE DASH and MINUS).
        {"EUC-JP's tilde and minus", declared("euc-jp", "\xA1\xC1\xA1\xDD"), "\xA1\xC1\xA1\xDD",
         "\uFF5E\uFF0D"},
        {"GB18030", declared("gb18030", "\xD6\xD0\xCE\xC4"), "\xD6\xD0\xCE\xC4", "中文"},
        {"GB2312 is read as GBK", declared("gb2312", "\xD6\xD0\xCE\xC4"), "\xD6\xD0\xCE\xC4",
         "中文"},
        // Read as the standard's index has them, as browsers do, where ICU differs.
        {"GBK's euro sign, the byte 0x80", declared("gbk", "\x80\xD6\xD0"), "\x80\xD6\xD0", "€中"},
        {"gb18030's vertical comma, which ICU reads as a private-use character",
         declared("gb18030", "\xA6\xD9\xD6\xD0"), "\xA6\xD9\xD6\xD0", "\uFE10中"},
        {"gb18030's A3A0 is U+3000, which would be saved as A1A1: as Windows-1252",
         declared("gb18030", "\xA3\xA0\xD6\xD0"), "\xA3\xA0\xD6\xD0", "£\u00A0ÖÐ"},
        {"gb18030's euro sign, which GBK saves as 0x80: as Windows-1252",
         declared("gbk", "\xA2\xE3\xD6\xD0"), "\xA2\xE3\xD6\xD0", "¢ãÖÐ"},
        {"Big5", declared("big5", "\xA4\xA4\xA4\xE5"), "\xA4\xA4\xA4\xE5", "中文"},
        {"Big5's HKSCS stroke, which ICU reads as a private-use character",
         declared("big5", "\x88\x40\xA4\xA4"), "\x88\x40\xA4\xA4", "\u31C0中"},
        {"Big5's U+5EF4, which ICU does not read", declared("big5", "\xC6\xCF\xA4\xA4"),
         "\xC6\xCF\xA4\xA4", "\u5EF4中"},
        {"Big5's E with circumflex and macron, two characters: as Windows-1252",
         declared("big5", "\x88\x62\xA4\xA4"), "\x88\x62\xA4\xA4", "\u02C6b¤¤"},
        {"EUC-KR", declared("euc-kr", "\xC7\xD1\xB1\xB9\xBE\xEE"), "\xC7\xD1\xB1\xB9\xBE\xEE",
         "한국어"},
        {"ISO-2022-JP", declared("iso-2022-jp", "\x1B$BF|K\\8l\x1B(B!"), "\x1B$BF|K\\8l\x1B(B!",
         "日本語!"},
        // A needless shift back to ASCII would not be written again: the bytes are kept, shown
        // as Windows-1252.
        {"ISO-2022-JP that does not come back exactly",
         declared("iso-2022-jp", "\x1B(B\x1B$BF|\x1B(B"), "\x1B(B\x1B$BF|\x1B(B",
         "\x1B(B\x1B$BF|\x1B(B"},
        {"KOI8-R by an XML declaration",
         "<?xml version=\"1.0\" encoding=\"koi8-r\"?>" + anchor("\xEE\xCF\xD7\xCF\xD3\xD4\xC9"),
         "\xEE\xCF\xD7\xCF\xD3\xD4\xC9", "Новости"},
        {"IBM855, a label only ICU knows", declared("IBM855", encoded("Новости", "IBM855")),
         encoded("Новости", "IBM855"), "Новости"},
        {"MacCyrillic, ICU's label of x-mac-cyrillic",
         declared("MacCyrillic", encoded("Новости", "x-mac-cyrillic")),
         encoded("Новости", "x-mac-cyrillic"), "Новости"},
        {"UTF-8 with a mark", "\xEF\xBB\xBF" + anchor("Новости"), "Новости", "Новости"},
        {"UTF-8 without a mark", anchor("Новости"), "Новости", "Новости"},
        {"UTF-16LE with a mark: its list is UTF-8", "\xFF\xFE" + utf16le, "Новости", "Новости"},
        {"UTF-16BE with a mark: its list is UTF-8", "\xFE\xFF" + utf16be, "Новости", "Новости"},
        {"UTF-16LE with a lone surrogate: U+FFFD in its place",
         "\xFF\xFE" + encoded(std::string(kHref) + "Н", "UTF-16LE") + std::string("\x3D\xD8", 2) +
             encoded("о</a>", "UTF-16LE"),
         "Н\uFFFDо", "Н\uFFFDо"},
        {"meta says UTF-8, bytes are windows-1251: shown as Windows-1252",
         declared("utf-8", "\xCD\xEE\xE2"), "\xCD\xEE\xE2", "Íîâ"},
        {"a mark that disagrees with the meta wins",
         "\xEF\xBB\xBF" + declared("windows-1251", "Новости"), "Новости", "Новости"},
        {"undeclared KOI8-R, long enough to tell", anchor(koi8), koi8, russian},
        // NEC's and IBM's codes for U+7E8A: the first would be saved as the second, so the
        // text is shown as Windows-1252 and every byte kept.
        {"a Shift_JIS sequence that does not come back exactly",
         declared("shift_jis", "\xED\x40\x93\xFA"), "\xED\x40\x93\xFA", "í@“ú"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        errorBox.shown.clear();
        open(page(c.page));
        ASSERT_TRUE(errorBox.shown.empty()) << errorBox.shown[0].text.toStdString();
        expectSame(form.Memo1->text().toStdString(), record(c.shown), "the view");
        expectSame(readBytes("urlsave.txt"), record(c.text), "urlsave.txt");

        form.ConverttoCSV1->trigger();
        expectSame(form.Memo1->text().toStdString(), "http://x.example/ , " + c.shown + "\r\n",
                   "the converted view");
        saveAs(dir.file("links.csv"));
        expectSame(readBytes(dir.file("links.csv")), "http://x.example/ , " + c.text + "\r\n",
                   "links.csv");
    }
}

// A page that tells nothing of its encoding, too short for the detectors to place, is read in
// the encoding browsers suggest for the user's language; where its bytes do not come back in
// that, as before.
TEST_F(PageEncodings, anUndeclaredShortPageIsReadInTheEncodingOfTheUsersLanguage) {
    struct Case {
        const char* locale;
        std::string text;
        std::string shown;
    };
    const Case cases[] = {
        {"ja_JP.UTF-8", "\x93\xFA\x96\x7B\x8C\xEA", "日本語"},
        {"ko_KR.UTF-8", "\xC7\xD1\xB1\xB9\xBE\xEE", "한국어"},
        {"zh_TW.UTF-8", "\xA4\xA4\xA4\xE5", "中文"},
        {"en_US.UTF-8", "\xA4\xA4\xA4\xE5", "¤¤¤å"},
        // NEC's code for U+7E8A does not come back in Shift_JIS: as Windows-1252.
        {"ja_JP.UTF-8", "\xED\x40", "í@"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + ": " + c.shown);
        setEnvironment("LC_ALL", c.locale);
        open(page(anchor(c.text)));
        ASSERT_TRUE(errorBox.shown.empty()) << errorBox.shown[0].text.toStdString();
        expectSame(form.Memo1->text().toStdString(), record(c.shown), "the view");
        expectSame(readBytes("urlsave.txt"), record(c.text), "urlsave.txt");
    }
}

// A page bigger than the pieces the view decodes as the scan goes: shown decoded when every
// piece comes back exactly, and all of it shown the usual way when one near its end does not.
TEST_F(PageEncodings, aBigPageIsDecodedAsItIsReadOrNotAtAll) {
    std::string utf8;
    for (int n = 0; utf8.size() < (12u << 20); ++n) {
        utf8 += record("日本語のページ " + std::to_string(n));
    }
    const std::string shiftJis = encoded(utf8, "Shift_JIS");
    // Longer than the view shows a line: the rest is kept beside the text.
    std::string longText;
    while (longText.size() < (300u << 10)) {
        longText += "長い行";
    }
    const std::string longRecord = record(longText);
    struct Case {
        const char* what;
        std::string list;   // the list's bytes
        std::string shown;  // as the view shows them: its end, after a line shown cut
    };
    // NEC's code for U+7E8A, which would be saved as IBM's: the list is not Shift_JIS text.
    const std::string lastLine = record("\xED\x40");
    const Case cases[] = {
        {"every piece comes back", shiftJis, utf8},
        {"the last line does not", shiftJis + lastLine, ""},
        {"a long line first, every piece comes back", encoded(longRecord, "Shift_JIS") + shiftJis,
         utf8},
        {"a long line first, the last line does not",
         encoded(longRecord, "Shift_JIS") + shiftJis + lastLine, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        errorBox.shown.clear();
        std::string html = "<meta charset=\"shift_jis\">\n";
        // The records are the page's anchors, one a line.
        for (std::size_t at = 0; at < c.list.size();) {
            const std::size_t end = c.list.find("<br>\r\n", at);
            html += c.list.substr(at, end - at) + "\n";
            at = end + 6;
        }
        open(page(html));
        ASSERT_TRUE(errorBox.shown.empty());
        expectSame(readBytes("urlsave.txt"), c.list, "urlsave.txt");
        const std::string shown = form.Memo1->text().toStdString();
        if (!c.shown.empty()) {
            const bool cut = c.list.size() > shiftJis.size();
            expectSame(
                cut ? shown.substr(shown.size() - std::min(shown.size(), c.shown.size())) : shown,
                c.shown, "the view");
            EXPECT_EQ(cut, shown.find("長い行") != std::string::npos);
        } else {
            // Shown as Windows-1252: the Japanese is not there, and nothing is lost.
            EXPECT_EQ(shown.find("日本語"), std::string::npos);
            EXPECT_EQ(form.Memo1->lines(),
                      static_cast<int>(std::count(c.list.begin(), c.list.end(), '\n')) + 1);
        }
    }
}

// What the user types is saved in the list's encoding; a character it cannot store is refused,
// naming it, and no file changes.
TEST_F(PageEncodings, typedTextIsSavedInTheListsEncoding) {
    open(page("<meta charset=\"windows-1251\">" + anchor("\xCD\xEE\xE2\xEE\xF1\xF2\xE8")));
    const std::string list = record("\xCD\xEE\xE2\xEE\xF1\xF2\xE8");
    form.Memo1->setCursorPosition(1, 0);
    typeText(form.Memo1, QString::fromUtf8("Я"));
    saveAs(dir.file("typed.csv"));
    EXPECT_TRUE(readBytes(dir.file("typed.csv")) == list + "\xDF") << "typed.csv differs";

    typeText(form.Memo1, QString::fromUtf8("中"));
    saveAs(dir.file("typed.csv"));
    ASSERT_EQ(errorBox.shown.size(), 1u);
    EXPECT_EQ(errorBox.shown[0].text.toStdString(),
              "Cannot save file " + dir.file("typed.csv") +
                  ": the character \"中\" (U+4E2D) on line 2 cannot be stored in windows-1251, "
                  "the encoding of the list.");
    EXPECT_TRUE(readBytes(dir.file("typed.csv")) == list + "\xDF") << "typed.csv changed";
    EXPECT_TRUE(readBytes("urlsave.txt") == list) << "urlsave.txt changed";
}

// An ISO-2022-JP page whose lines stay in JIS X 0201 Roman across their breaks, decoded in one
// piece but longer as UTF-8 than a piece: its files, written back a piece at a time, are its
// very bytes, with no escape added where a piece of the UTF-8 ends.
TEST_F(PageEncodings, anISO2022JPListInRomanAcrossItsLinesIsWrittenBackExactly) {
    std::string html = "<meta charset=\"iso-2022-jp\">\n";
    std::string list;
    for (int n = 0; list.size() < (9u << 19); ++n) {
        const std::string text =
            "日本語のページの一覧表にある商品の名前と説明です日本語のページの一覧表にある商品の名前"
            "と説明です " +
            std::to_string(n) + "¥";
        html += anchor(text) + "\n";
        list += record(text);
    }
    // The last line back in ASCII, as a list's end must be to come back exactly.
    html += anchor("終わり") + "\n";
    list += record("終わり");
    const std::string bytes = encoded(list, "ISO-2022-JP");
    ASSERT_LT(bytes.size(), 4u << 20);  // one piece to decode
    open(page(encoded(html, "ISO-2022-JP")));
    ASSERT_TRUE(errorBox.shown.empty());
    ASSERT_TRUE(form.Memo1->text().startsWith(QString::fromUtf8(kHref) + "日本語"));
    expectSame(readBytes("urlsave.txt"), bytes, "urlsave.txt");
    saveAs(dir.file("list.csv"));
    expectSame(readBytes(dir.file("list.csv")), bytes, "list.csv");
}

// An ISO-2022-JP list of more than one piece, edited so that every line stays in JIS X 0201
// Roman across its break (a yen sign before its end), is saved as one text: the bytes of the
// text encoded whole, which its decoder takes back. A pasted ESC, which would read back as other
// characters, is refused as one the encoding cannot store, and the file saved before is kept.
TEST_F(PageEncodings, anEditedISO2022JPListIsSavedAsOneTextAndATypedShiftIsRefused) {
    std::string html = "<meta charset=\"iso-2022-jp\">\n";
    std::string edited;
    for (int n = 0; edited.size() < (6u << 20); ++n) {
        const std::string text = "日本語のページ " + std::to_string(n);
        html += anchor(text) + "\n";
        edited += record(text + "¥");
    }
    open(page(encoded(html, "ISO-2022-JP")));
    ASSERT_TRUE(errorBox.shown.empty());
    ASSERT_TRUE(form.Memo1->text().startsWith(QString::fromUtf8(kHref) + "日本語"));
    form.Memo1->selectAll();
    form.Memo1->replaceSelectedText(QString::fromStdString(edited));

    saveAs(dir.file("edited.csv"));
    ASSERT_TRUE(errorBox.shown.empty());
    const std::string saved = readBytes(dir.file("edited.csv"));
    expectSame(saved, encoded(edited, "ISO-2022-JP"), "edited.csv");
    const std::optional<EncodingCodec> codec = EncodingCodec::open("ISO-2022-JP");
    ASSERT_TRUE(codec);
    EXPECT_TRUE(codec->toUtf8(saved) == edited) << "edited.csv does not read back";

    // The view takes no control character from the keyboard: it comes pasted.
    form.Memo1->setCursorPosition(0, 0);
    QApplication::clipboard()->setText(QString::fromUtf8("\x1B$B0!\x1B(B"));
    QTest::keyClick(form.Memo1, Qt::Key_V, Qt::ControlModifier);
    ASSERT_TRUE(form.Memo1->text().startsWith(QString::fromUtf8("\x1B$B0!\x1B(B")));
    saveAs(dir.file("edited.csv"));
    ASSERT_EQ(errorBox.shown.size(), 1u);
    EXPECT_EQ(errorBox.shown[0].text.toStdString(),
              "Cannot save file " + dir.file("edited.csv") +
                  ": the control character U+001B on line 1 cannot be stored in ISO-2022-JP, "
                  "the encoding of the list.");
    EXPECT_TRUE(readBytes(dir.file("edited.csv")) == saved) << "edited.csv changed";
}

// The sort compares what the user sees: a windows-1251 list in Russian alphabetical order under
// a Russian locale, letter case ignored, ё beside е; not in the order of its bytes (Ё, ё and Я
// come before а there). The sorted list is shown decoded, and saved in its own encoding, in
// encodings that shift state as well.
TEST_F(PageEncodings, aListInItsOwnEncodingIsSortedAsItsCharacters) {
    setEnvironment("LC_ALL", "ru_RU.UTF-8");
    form.Sort1->trigger();
    struct Case {
        const char* encoding;
        std::vector<std::string> words;  // as the page has them
        std::vector<std::string> sorted;
    };
    const Case cases[] = {
        {"windows-1251",
         {"Яблоко", "арбуз", "Ёлка", "банан", "ёж"},
         {"арбуз", "банан", "ёж", "Ёлка", "Яблоко"}},
        {"ISO-2022-JP", {"うみ", "あめ", "いぬ"}, {"あめ", "いぬ", "うみ"}},
        {"Shift_JIS", {"ゆき", "うみ", "そら"}, {"うみ", "そら", "ゆき"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.encoding);
        std::string html = std::string("<meta charset=\"") + c.encoding + "\">";
        for (const std::string& word : c.words) {
            html += anchor(encoded(word, c.encoding));
        }
        open(page(html));
        ASSERT_TRUE(errorBox.shown.empty());
        std::string expected;
        for (const std::string& word : c.sorted) {
            expected += record(word);
        }
        EXPECT_EQ(form.Memo1->text().toStdString(), expected);
        EXPECT_TRUE(readBytes("urlsave.txt") == encoded(expected, c.encoding));
    }
}

// The conversion reads the working file in the encoding of the list the window wrote to it; a
// working file it did not write is read as a page is, from its bytes.
TEST_F(PageEncodings, theConversionReadsTheWorkingFileInItsEncoding) {
    open(page("<meta charset=\"koi8-r\">" + anchor("\xEE\xCF\xD7\xCF\xD3\xD4\xC9")));
    form.ConverttoCSV1->trigger();
    EXPECT_EQ(form.Memo1->text().toStdString(), "http://x.example/ , Новости\r\n");

    // Replaced behind the window's back, with text long enough to tell.
    const std::string russian = russianProse(3000);
    writeBytes("urlsave.txt", encoded(record(russian), "windows-1251"));
    form.ConverttoCSV1->trigger();
    expectSame(form.Memo1->text().toStdString(), "http://x.example/ , " + russian + "\r\n",
               "the converted view");
}

}  // namespace
}  // namespace quorvel
