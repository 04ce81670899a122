// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "page_encoding.h"

#include <gtest/gtest.h>
#include <unicode/ucnv.h>

#include "encoded_text.h"

#include <string>

namespace quorvel {
namespace {

using testing::encoded;
using testing::russianProse;

// A label is matched without regard to case and with the whitespace around it dropped, and the
// result is the standard's own name for the encoding, not the label given. Several labels can
// share one name: iso-8859-1, latin1 and us-ascii give windows-1252, and gb2312 gives GBK.
// iso-2022-kr gives "replacement", which is a name like the others and not the same as finding
// nothing. A plausible label that the standard does not list, such as win-1251, finds nothing.
TEST(EncodingForLabel, readsLabelsAsTheEncodingStandardDoes) {
    struct Case {
        const char* label;
        const char* encoding;  // nullptr: no encoding
    };
    const Case cases[] = {
        {"utf-8", "UTF-8"},
        {"UTF8", "UTF-8"},
        {" \tWindows-1251\r\n", "windows-1251"},
        {"iso-8859-1", "windows-1252"},
        {"latin1", "windows-1252"},
        {"us-ascii", "windows-1252"},
        {"gb2312", "GBK"},
        {"gbk", "GBK"},
        {"x-sjis", "Shift_JIS"},
        {"koi8-r", "KOI8-R"},
        {"iso-2022-kr", "replacement"},
        {"utf-16", "UTF-16LE"},
        {"win-1251", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        // The rows share the same assertions, so the trace is what tells which label a failure
        // belongs to.
        SCOPED_TRACE(c.label);
        const auto encoding = encodingForLabel(c.label);
        // The null case has to be split off first: nullptr stands for "no encoding" here and
        // cannot be compared as a string.
        if (c.encoding == nullptr) {
            EXPECT_FALSE(encoding.has_value());
        } else {
            // With value_or, a missing encoding shows up as "(none)", a text no row expects, so
            // the check fails with a readable message instead of reading an empty optional.
            EXPECT_EQ(encoding.value_or("(none)"), c.encoding);
        }
    }
}

// A label the standard lacks is read as ICU reads it, but only for encodings a page's markup can
// be in: ASCII as ASCII, no shifts.
TEST(EncodingForDeclaredLabel, takesIcuLabelsTheStandardLacks) {
    struct Case {
        const char* label;
        const char* encoding;  // nullptr: no encoding
    };
    // The markup that declares an encoding was itself read as ASCII bytes, so an encoding that
    // writes ASCII otherwise cannot be the page's. In IBM037, for example, "<" is 0x4C and not
    // 0x3C. UTF-7 and HZ keep most ASCII bytes but give "+" and "~" the power to change what the
    // bytes after them mean. Where the standard does know the encoding, its name wins over ICU's:
    // MacCyrillic comes back as x-mac-cyrillic.
    const Case cases[] = {
        {"windows-1251", "windows-1251"},  // the standard's, as encodingForLabel reads it
        {"latin1", "windows-1252"},        // ditto
        {"IBM855", "IBM855"},              // ICU's alone
        {" cp855 ", "IBM855"},             // an ICU alias, by ICU's IANA name
        {"cp437", "IBM437"},
        {"MacCyrillic", "x-mac-cyrillic"},  // ICU's label for an encoding of the standard
        {"UTF-7", nullptr},                 // shifts
        {"UTF-32", nullptr},                // not ASCII
        {"IBM037", nullptr},                // EBCDIC
        {"HZ", nullptr},                    // shifts
        {"no-such-label", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto encoding = encodingForDeclaredLabel(c.label);
        if (c.encoding == nullptr) {
            // The streamed part is evaluated only when the expectation fails, which is when the
            // optional does hold a value, so the dereference prints the unexpected name.
            EXPECT_FALSE(encoding.has_value()) << *encoding;
        } else {
            EXPECT_EQ(encoding.value_or("(none)"), c.encoding);
            // And the codec finds a converter for it.
            EXPECT_TRUE(icuConverterName(*encoding).has_value());
        }
    }
    // The same labels have to work from markup: IBM855 is not a label of the standard, yet a meta
    // element that names it is believed.
    EXPECT_EQ(declaredEncoding("<meta charset=\"IBM855\">").value_or("(none)"), "IBM855");
}

TEST(XmlDeclaredEncoding, isReadFromADeclarationAtTheVeryStart) {
    struct Case {
        const char* what;
        std::string page;
        const char* encoding;  // nullptr: none declared
    };
    // A declaration that claims UTF-16 is taken as UTF-8, since it could be read as single ASCII
    // bytes. The refused rows fix the limits of the match: one newline before "<?xml" is too much,
    // "<?xml-stylesheet" shares the first five characters but is another instruction, "xencoding"
    // must not match by its ending, and a complete encoding value does not count until "?>" closes
    // the declaration. In the row with no encoding, the koi8-r of the meta element after the
    // declaration is not picked up.
    const Case cases[] = {
        {"double quotes", "<?xml version=\"1.0\" encoding=\"koi8-r\"?><rss>", "KOI8-R"},
        {"single quotes, spaces", "<?xml version='1.0' encoding = 'Windows-1251' ?>",
         "windows-1251"},
        {"an ICU label", "<?xml version=\"1.0\" encoding=\"IBM855\"?>", "IBM855"},
        {"UTF-16 in ASCII bytes", "<?xml version=\"1.0\" encoding=\"UTF-16\"?>", "UTF-8"},
        {"standalone after it",
         "<?xml version=\"1.0\" encoding=\"iso-8859-7\" standalone=\"yes\"?>", "ISO-8859-7"},
        {"no encoding", "<?xml version=\"1.0\"?><meta charset=\"koi8-r\">", nullptr},
        {"not at the start", "\n<?xml version=\"1.0\" encoding=\"koi8-r\"?>", nullptr},
        {"another processing instruction", "<?xml-stylesheet encoding=\"koi8-r\"?>", nullptr},
        {"a word that ends in encoding", "<?xml version=\"1.0\" xencoding=\"koi8-r\"?>", nullptr},
        {"unclosed", "<?xml version=\"1.0\" encoding=\"koi8-r\"", nullptr},
        {"unknown label", "<?xml version=\"1.0\" encoding=\"no-such\"?>", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto encoding = xmlDeclaredEncoding(c.page);
        if (c.encoding == nullptr) {
            EXPECT_FALSE(encoding.has_value()) << *encoding;
        } else {
            EXPECT_EQ(encoding.value_or("(none)"), c.encoding);
        }
    }
}

TEST(SuggestedEncodingForLocale, followsTheHtmlStandardsTable) {
    // The language decides, and for Chinese the territory too: zh_CN gives GBK, zh_TW and zh_HK
    // give Big5. The codeset after the dot does not, as ru_RU.UTF-8 still gives windows-1251, and
    // neither does a modifier such as @latin. The language has to match as a whole: "russian"
    // begins with "ru" but gets the windows-1252 default, as do "C" and the empty locale.
    const std::pair<const char*, const char*> cases[] = {
        {"ru_RU.UTF-8", "windows-1251"},
        {"uk_UA", "windows-1251"},
        {"ja_JP.UTF-8", "Shift_JIS"},
        {"zh_CN.UTF-8", "GBK"},
        {"zh_TW.Big5", "Big5"},
        {"zh_HK", "Big5"},
        {"ko_KR.EUC-KR", "EUC-KR"},
        {"el_GR", "ISO-8859-7"},
        {"he_IL", "windows-1255"},
        {"th_TH", "windows-874"},
        {"pl_PL", "ISO-8859-2"},
        {"cs_CZ", "windows-1250"},
        {"sr_RS@latin", "windows-1251"},
        {"de_DE@euro", "windows-1252"},
        {"en_US", "windows-1252"},
        {"C", "windows-1252"},
        {"", "windows-1252"},
        {"russian", "windows-1252"},
    };
    for (const auto& [locale, encoding] : cases) {
        SCOPED_TRACE(locale);
        EXPECT_EQ(suggestedEncodingForLocale(locale), encoding);
    }
}

TEST(DeclaredEncoding, isFoundAsTheHtmlPrescanFindsIt) {
    // Exactly as long as the prescan's limit, so in the last row the meta element starts at the
    // first byte beyond it.
    const std::string filler(kPrescanBytes, 'x');
    struct Case {
        const char* what;
        std::string page;
        const char* encoding;  // nullptr: none declared
    };
    const Case cases[] = {
        {"charset", "<html><head><meta charset=\"windows-1251\">", "windows-1251"},
        {"unquoted, upper case", "<META CHARSET=KOI8-R>", "KOI8-R"},
        {"self-closing", "<meta charset='iso-8859-7'/>", "ISO-8859-7"},
        {"pragma", "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\">",
         "Shift_JIS"},
        {"pragma, content first",
         "<meta content='text/html;charset = \"euc-jp\"' http-equiv=content-type>", "EUC-JP"},
        {"content without the pragma", "<meta content=\"text/html; charset=koi8-r\">", nullptr},
        {"the first of two charsets is the attribute's",
         "<meta charset=\"gb2312\" charset=\"big5\">", "GBK"},
        {"an unknown label, then a known one",
         "<meta charset=\"bogus\"><meta charset=\"windows-1253\">", "windows-1253"},
        {"UTF-16 declared is UTF-8", "<meta charset=\"utf-16le\">", "UTF-8"},
        {"x-user-defined is windows-1252", "<meta charset=\"x-user-defined\">", "windows-1252"},
        {"in a comment", "<!-- <meta charset=\"koi8-r\"> --><meta charset=\"koi8-u\">", "KOI8-U"},
        {"in another tag's attribute",
         "<a title=\"<meta charset=koi8-r>\">x</a><meta charset=\"iso-8859-5\">", "ISO-8859-5"},
        {"in a processing instruction", "<?xml <meta charset=\"koi8-r\"> ?>", nullptr},
        {"a meta with no charset", "<meta name=\"author\" content=\"charset=koi8-r\">", nullptr},
        {"metadata is not meta", "<metadata charset=\"koi8-r\">", nullptr},
        {"cut short inside the element", "<meta charset=\"koi8", nullptr},
        {"nothing", "just text, no markup at all", nullptr},
        {"after the first bytes the prescan reads", filler + "<meta charset=\"koi8-r\">", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The prescan's limit is applied here, by the caller. Taking substr of a string_view
        // copies nothing and leaves a page shorter than the limit whole.
        const auto encoding = declaredEncoding(std::string_view(c.page).substr(0, kPrescanBytes));
        if (c.encoding == nullptr) {
            EXPECT_FALSE(encoding.has_value()) << *encoding;
        } else {
            EXPECT_EQ(encoding.value_or("(none)"), c.encoding);
        }
    }
}

TEST(DetectPageEncoding, triesMarkDeclarationUtf8GuessThenWindows1252InThatOrder) {
    // Enough Russian prose for the detector to be sure of.
    const std::string russian = russianProse(4000, "<p>", "</p>\n");
    // A feed whose only text past ASCII is its authors' names.
    const auto feed = [](const std::string& first, const std::string& second) {
        // This XML declaration names no encoding, so the feed counts as undeclared and its bytes
        // have to tell.
        std::string page = "<?xml version=\"1.0\"?>\n<rss><channel><title>News</title>\n";
        // Three items, with the first author twice. For the Russian names that makes 10 + 13 + 10
        // = 33 Cyrillic letters among plain ASCII markup, which is all the detector has to go on.
        for (const std::string& author : {first, second, first}) {
            page += "<item><title>Release notes</title><link>http://example.org/</link><author>" +
                    author + "</author></item>\n";
        }
        return page + "</channel></rss>\n";
    };
    std::string ukrainian;
    std::string thai;
    std::string czech;
    // One sentence is repeated twenty times to give the detector enough text.
    for (int i = 0; i < 20; ++i) {
        // The letters Ґ, і, ї and є are in KOI8-U but not in KOI8-R, whose Russian letters have
        // the same bytes. Without them the two could not be told apart.
        ukrainian +=
            "<p>Ґрунтовні зміни в Україні: їхні наслідки для всієї Європи, є що обговорити.</p>\n";
        thai += "<p>ภาษาไทยเป็นภาษาราชการของประเทศไทย มีผู้พูดหลายล้านคน</p>\n";
        // The quotation marks and the dash are what point to windows-1250: they are bytes 0x84,
        // 0x93 and 0x96 there, a range that ISO-8859-2 leaves to control codes.
        czech += "<p>„Příliš žluťoučký kůň úpěl ďábelské ódy“ – řekl Šťastný.</p>\n";
    }
    // Used in two encodings: as ISO-2022-JP, where escape sequences give it away, and as
    // Shift_JIS, where the detector has to judge the bytes themselves.
    const std::string japanese =
        "<p>いろはにほへと ちりぬるを わかよたれそ つねならむ うゐのおくやま "
        "けふこえて あさきゆめみし ゑひもせす 日本語のページです。</p>";
    struct Case {
        const char* what;
        // A std::string because the UTF-16 rows contain zero bytes. Their explicit length of 8 is
        // the two-byte mark plus three two-byte characters; read as a C string, the text would end
        // at the first zero.
        std::string page;
        const char* encoding;
        EncodingSource source;
        // Length in bytes of the byte order mark at the start of the page: 3 for UTF-8, 2 for
        // UTF-16, and 0 where there is none.
        std::size_t mark;
    };
    // ISO-2022-JP is made of 7-bit bytes and so is valid UTF-8 as well; its shift has to be
    // noticed before the page is settled as UTF-8. An escape alone is not enough, as the terminal
    // code for bold shows. The literal for "brûlée" is split after \xE9 because a hex escape takes
    // in the hex digits that follow, and the next letter, "e", is one.
    const Case cases[] = {
        {"UTF-8 mark", "\xEF\xBB\xBF<a>x</a>", "UTF-8", EncodingSource::ByteOrderMark, 3},
        {"UTF-16LE mark", std::string("\xFF\xFE<\0a\0>\0", 8), "UTF-16LE",
         EncodingSource::ByteOrderMark, 2},
        {"UTF-16BE mark", std::string("\xFE\xFF\0<\0a\0>", 8), "UTF-16BE",
         EncodingSource::ByteOrderMark, 2},
        {"a mark wins over the declaration", "\xEF\xBB\xBF<meta charset=\"windows-1251\">", "UTF-8",
         EncodingSource::ByteOrderMark, 3},
        {"declared", "<meta charset=\"windows-1251\"><a>\xCD\xEE\xE2\xEE\xF1\xF2\xE8</a>",
         "windows-1251", EncodingSource::Declared, 0},
        {"declared UTF-8, whatever the bytes",
         "<meta charset=\"utf-8\"><a>\xCD\xEE\xE2\xEE\xF1\xF2\xE8</a>", "UTF-8",
         EncodingSource::Declared, 0},
        {"undeclared, valid UTF-8", "<a>\xD0\x9D\xD0\xBE\xD0\xB2</a>", "UTF-8",
         EncodingSource::Utf8, 0},
        {"undeclared ASCII", "<a href=\"x\">y</a>", "UTF-8", EncodingSource::Utf8, 0},
        {"undeclared ISO-2022-JP, told by its shift", encoded(japanese, "ISO-2022-JP"),
         "ISO-2022-JP", EncodingSource::Guessed, 0},
        {"an escape that shifts to nothing Japanese", "<a>\x1B[1mbold</a>", "UTF-8",
         EncodingSource::Utf8, 0},
        {"undeclared KOI8-R, long enough to tell", encoded(russian, "KOI8-R"), "KOI8-R",
         EncodingSource::Guessed, 0},
        {"undeclared windows-1251, long enough to tell", encoded(russian, "windows-1251"),
         "windows-1251", EncodingSource::Guessed, 0},
        {"undeclared Western text, too little to tell",
         "<a>caf\xE9 cr\xE8me br\xFBl\xE9"
         "e</a>",
         "windows-1252", EncodingSource::Fallback, 0},
        {"undeclared Japanese", encoded(japanese, "Shift_JIS"), "Shift_JIS",
         EncodingSource::Guessed, 0},
        {"declared in an XML declaration", "<?xml version=\"1.0\" encoding=\"koi8-r\"?><a>\xEE</a>",
         "KOI8-R", EncodingSource::Declared, 0},
        {"the XML declaration before the meta",
         "<?xml version=\"1.0\" encoding=\"koi8-r\"?><meta charset=\"windows-1251\">", "KOI8-R",
         EncodingSource::Declared, 0},
        {"a short Russian feed in windows-1251",
         encoded(feed("Иван Петров", "Мария Смирнова"), "windows-1251"), "windows-1251",
         EncodingSource::Guessed, 0},
        {"a short Russian feed in KOI8-R", encoded(feed("Иван Петров", "Мария Смирнова"), "KOI8-R"),
         "KOI8-R", EncodingSource::Guessed, 0},
        {"a short Greek feed in ISO-8859-7",
         encoded(feed("Γιώργος Παπαδόπουλος", "Μαρία Νικολάου"), "ISO-8859-7"), "ISO-8859-7",
         EncodingSource::Guessed, 0},
        {"Russian in Mac Cyrillic", encoded(russian, "x-mac-cyrillic"), "x-mac-cyrillic",
         EncodingSource::Guessed, 0},
        {"Ukrainian in KOI8-U", encoded(ukrainian, "KOI8-U"), "KOI8-U", EncodingSource::Guessed, 0},
        {"Thai", encoded(thai, "windows-874"), "windows-874", EncodingSource::Guessed, 0},
        {"Czech with a Windows quotation mark", encoded(czech, "windows-1250"), "windows-1250",
         EncodingSource::Guessed, 0},
        {"a few French words, the same in windows-1250", "<a>Caf\xE9 \x80 5</a>", "windows-1252",
         EncodingSource::Fallback, 0},
        {"one byte of no telling", "\xE9", "windows-1252", EncodingSource::Fallback, 0},
        {"bytes of no telling", "\xFF\xFF\xFF\xFF", "windows-1252", EncodingSource::Fallback, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PageEncoding found = detectPageEncoding(c.page);
        EXPECT_EQ(found.name, c.encoding);
        // The source is checked along with the name because one name can be reached by different
        // steps: UTF-8 comes from a mark, a declaration or valid bytes in the rows above.
        EXPECT_EQ(found.source, c.source);
        EXPECT_EQ(found.byteOrderMark, c.mark);
    }
    // Where nothing tells, the user's language decides; only then.
    EXPECT_EQ(detectPageEncoding("\xFF\xFF\xFF\xFF", true, "windows-1251").name, "windows-1251");
    // 0xD0 0x9D is one complete UTF-8 letter, so the page is settled before the suggested
    // Shift_JIS is considered.
    EXPECT_EQ(detectPageEncoding("<a>\xD0\x9D</a>", true, "Shift_JIS").name, "UTF-8");
}

// Only the first bytes are read, and a cut through a UTF-8 sequence there does not make the page
// something else.
TEST(DetectPageEncoding, readsOnlyTheFirstBytesAndToleratesACutSequence) {
    // One byte short of the limit, so 0xD0 becomes the last byte read and 0x9D the first one left
    // out. The 0xFF further on can never occur in UTF-8 and would spoil the answer if it were
    // read.
    std::string page(kEncodingDetectionBytes - 1, 'a');
    page += "\xD0\x9D";                      // a two-byte letter across the end of what is read
    page += std::string(100, 'b') + "\xFF";  // invalid, but past that end
    EXPECT_EQ(detectPageEncoding(page).name, "UTF-8");
    // Ends in the lone 0xD0. At exactly the limit, its length does not show whether the page goes
    // on, so the second argument has to say.
    const std::string cut = page.substr(0, kEncodingDetectionBytes);
    // With false, more bytes are to come, and the unfinished sequence at the end is forgiven.
    EXPECT_EQ(detectPageEncoding(cut, false).name, "UTF-8");
    // With true, the page ends here, nothing can complete the sequence, and the same bytes are no
    // longer valid UTF-8. The check is on the source alone and leaves open which encoding is
    // chosen instead.
    EXPECT_NE(detectPageEncoding(cut, true).source, EncodingSource::Utf8);
}

// Every encoding of the standard that holds text has an ICU converter on this system, but
// ISO-8859-16, which Debian's ICU data leaves out: the codec reads it from the standard's index.
TEST(IcuConverterName, opensAConverterForEveryEncodingOfTheStandard) {
    const char* encodings[] = {
        "UTF-8",        "IBM866",       "ISO-8859-2",     "ISO-8859-3",   "ISO-8859-4",
        "ISO-8859-5",   "ISO-8859-6",   "ISO-8859-7",     "ISO-8859-8",   "ISO-8859-8-I",
        "ISO-8859-10",  "ISO-8859-13",  "ISO-8859-14",    "ISO-8859-15",  "KOI8-R",
        "KOI8-U",       "macintosh",    "windows-874",    "windows-1250", "windows-1251",
        "windows-1252", "windows-1253", "windows-1254",   "windows-1255", "windows-1256",
        "windows-1257", "windows-1258", "x-mac-cyrillic", "GBK",          "gb18030",
        "Big5",         "EUC-JP",       "ISO-2022-JP",    "Shift_JIS",    "EUC-KR",
        "UTF-16BE",     "UTF-16LE",
    };
    for (const char* encoding : encodings) {
        SCOPED_TRACE(encoding);
        const auto name = icuConverterName(encoding);
        // An assertion that ends the test, since the lines below dereference the name.
        ASSERT_TRUE(name.has_value());
        // Set afresh for each converter: ICU functions do nothing when handed a status that
        // already holds an error.
        UErrorCode status = U_ZERO_ERROR;
        UConverter* converter = ucnv_open(*name, &status);
        EXPECT_TRUE(U_SUCCESS(status)) << *name << ": " << u_errorName(status);
        // Reached even when the opening failed, because the check above lets the test go on.
        // ucnv_open then returned null, which ucnv_close accepts.
        ucnv_close(converter);
    }
    // Wrapped in std::string so that the text is compared. The name is a plain character pointer,
    // as ucnv_open takes it, and two pointers would be compared by address. Only the name is
    // checked, with no attempt to open a converter.
    EXPECT_EQ(icuConverterName("ISO-8859-16").value_or("(none)"), std::string("ISO-8859-16"));
    // encodingForLabel can return "replacement", so a name from the standard does not guarantee a
    // converter; callers have to be ready for an empty result.
    EXPECT_FALSE(icuConverterName("replacement").has_value());
    EXPECT_FALSE(icuConverterName("x-user-defined").has_value());
    EXPECT_FALSE(icuConverterName("no-such-encoding").has_value());
}

}  // namespace
}  // namespace quorvel
