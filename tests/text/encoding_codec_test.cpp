// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "encoding_codec.h"

#include <gtest/gtest.h>
#include <unicode/ucnv.h>
#include <unicode/ustring.h>

#include <optional>
#include <string>
#include <string_view>

#include "page_encoding.h"
#include "text_codec.h"

namespace quorvel {
namespace {

std::string asUtf8(char32_t character) {
    std::string utf8;
    appendUtf8(character, utf8);
    return utf8;
}

// Each encoding a page may come in: its bytes for a word, exactly, and back.
TEST(EncodingCodec, decodesAndEncodesEachEncodingByteForByte) {
    struct Case {
        const char* encoding;
        std::string bytes;
        const char* utf8;
    };
    const Case cases[] = {
        {"windows-1250", "\xA3\xF3\x64\x9F", "Łódź"},
        {"windows-1251", "\xCD\xEE\xE2\xEE\xF1\xF2\xE8", "Новости"},
        {"windows-1252", "caf\xE9 \x80", "café €"},
        {"windows-1253", "\xD9\xEC\xE5\xE3\xE1", "Ωμεγα"},
        {"windows-1254", "\xF0\xFD", "ğı"},
        {"windows-1255", "\xF9\xEC\xE5\xED", "שלום"},
        {"windows-1256", "\xDA\xD1\xC8\xED", "عربي"},
        {"windows-1257", "\xE0\xE8", "ąč"},
        {"windows-1258", "\xF0\xE0", "đà"},
        {"ISO-8859-2", "\xB1\xE6", "ąć"},
        {"ISO-8859-5", "\xBD\xDE\xD2\xDE\xE1\xE2\xD8", "Новости"},
        {"ISO-8859-7", "\xC5\xEB\xEB\xE7\xED\xE9\xEA\xDC", "Ελληνικά"},
        {"ISO-8859-15", "\xA4\xBD", "€œ"},
        {"ISO-8859-16", "\xDE\x61r\xE3 \xAA\xBA \xA4", "Țară Șș €"},
        {"KOI8-R", "\xEE\xCF\xD7\xCF\xD3\xD4\xC9", "Новости"},
        {"KOI8-U", "\xF5\xCB\xD2\xC1\xA7\xCE\xC1", "Україна"},
        {"Shift_JIS", "\x93\xFA\x96\x7B\x8C\xEA", "日本語"},
        {"EUC-JP", "\xC6\xFC\xCB\xDC\xB8\xEC", "日本語"},
        {"gb18030", "\xD6\xD0\xCE\xC4", "中文"},
        {"GBK", "\xD6\xD0\xCE\xC4", "中文"},
        {"Big5", "\xA4\xA4\xA4\xE5", "中文"},
        {"EUC-KR", "\xC7\xD1\xB1\xB9\xBE\xEE", "한국어"},
        {"ISO-2022-JP", "a\x1B$BF|K\\8l\x1B(B\r\n\x1B$BF|\x1B(Bb", "a日本語\r\n日b"},
        {"UTF-16LE", std::string("\x2F\x04<\0", 4), "Я<"},
        {"UTF-16BE", std::string("\x04\x2F\0<", 4), "Я<"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.encoding);
        const auto codec = EncodingCodec::open(c.encoding);
        ASSERT_TRUE(codec.has_value());
        EXPECT_EQ(codec->toUtf8(c.bytes).value_or("(none)"), c.utf8);
        const auto back = codec->fromUtf8(c.utf8);
        ASSERT_TRUE(std::holds_alternative<std::string>(back));
        EXPECT_EQ(std::get<std::string>(back), c.bytes);
        EXPECT_EQ(codec->roundTripUtf8(c.bytes).value_or("(none)"), c.utf8);
    }
}

// Bytes are shown in an encoding only when they come back exactly: not a sequence that is no
// character of it, nor one whose character encodes to other bytes.
TEST(EncodingCodec, refusesWhatDoesNotComeBackExactly) {
    struct Case {
        const char* what;
        const char* encoding;
        std::string bytes;
        bool decodes;
    };
    const Case cases[] = {
        {"a lead byte cut short", "Shift_JIS", "\x93\xFA\x96", false},
        {"a lead byte with a trail no character has", "Shift_JIS", "\x81\x20", false},
        {"UTF-8 declared, windows-1251 bytes", "UTF-8", "\xCD\xEE\xE2", false},
        // NEC's row 89 and IBM's extension both hold U+7E8A; it encodes as IBM's.
        {"a Shift_JIS character stored twice", "Shift_JIS", "\xED\x40", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto codec = EncodingCodec::open(c.encoding);
        ASSERT_TRUE(codec.has_value());
        EXPECT_EQ(codec->toUtf8(c.bytes).has_value(), c.decodes);
        EXPECT_FALSE(codec->roundTripUtf8(c.bytes).has_value());
    }
}

// A character typed that the list's encoding cannot store is found, with its line, so that the
// user can be told; a letter it can store is stored as its byte.
TEST(EncodingCodec, findsTheFirstCharacterTheEncodingCannotStore) {
    const auto codec = EncodingCodec::open("windows-1251");
    ASSERT_TRUE(codec.has_value());
    const auto typed = codec->fromUtf8("Новости\r\nЯ\r\n");
    ASSERT_TRUE(std::holds_alternative<std::string>(typed));
    EXPECT_EQ(std::get<std::string>(typed), "\xCD\xEE\xE2\xEE\xF1\xF2\xE8\r\n\xDF\r\n");

    struct Case {
        const char* encoding;
        std::string text;
        char32_t character;  // the first the encoding cannot store, on the second line
    };
    const Case cases[] = {
        {"windows-1251", "Новости\r\nhttp://a.example/ , 日本 ok\r\nテ\r\n", U'日'},
        // Read from the standard's index, with the same promises.
        {"ISO-8859-16", "Țară\nok € 日\n", U'日'},
        {"Shift_JIS", "日本\r\nok € 日\r\n", U'€'},
        // A character whose bytes would read back as another is not stored either: the list
        // would change on its way to the file. (gb18030's encoder gives this private-use
        // character the pair that decodes to U+FE10 now.)
        {"gb18030", "中文\n \uE78D", U'\uE78D'},
        {"Big5", "中文\n \uE6E5", U'\uE6E5'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.encoding);
        const auto refusing = EncodingCodec::open(c.encoding);
        ASSERT_TRUE(refusing.has_value());
        const auto refused = refusing->fromUtf8(c.text);
        ASSERT_TRUE(std::holds_alternative<EncodingCodec::Unstorable>(refused));
        const auto& unstorable = std::get<EncodingCodec::Unstorable>(refused);
        EXPECT_EQ(unstorable.character, c.character);
        EXPECT_EQ(unstorable.line, 2u);
        EXPECT_EQ(unstorable.offset, c.text.find(asUtf8(c.character)));
    }
}

// ICU has no converter for ISO-8859-16: every byte of it comes from the standard's index, and
// back.
TEST(EncodingCodec, readsIso8859_16FromTheStandardsIndex) {
    const auto codec = EncodingCodec::open("ISO-8859-16");
    ASSERT_TRUE(codec.has_value());
    std::string everyByte;
    for (int byte = 0; byte < 256; ++byte) {
        everyByte += static_cast<char>(byte);
    }
    const std::optional<std::string> utf8 = codec->roundTripUtf8(everyByte);
    ASSERT_TRUE(utf8.has_value());
    EXPECT_NE(utf8->find("\xC2\x80"), std::string::npos);  // the C1 controls are characters
    EXPECT_NE(utf8->find("Ș"), std::string::npos);
    EXPECT_EQ(std::get<std::string>(codec->fromUtf8(*utf8)), everyByte);
}

// What ICU itself makes of a sequence through the converter: its UTF-8, or "(none)"; and
// whether encoding that again gives the sequence.
struct IcuReading {
    std::string utf8 = "(none)";
    bool exact = false;
};
IcuReading icuReading(UConverter* icu, const std::string& bytes) {
    IcuReading reading;
    UChar units[8] = {};
    UErrorCode status = U_ZERO_ERROR;
    ucnv_resetToUnicode(icu);
    const int32_t count =
        ucnv_toUChars(icu, units, 8, bytes.data(), static_cast<int32_t>(bytes.size()), &status);
    if (U_FAILURE(status)) {
        return reading;
    }
    char utf8[32] = {};
    int32_t length = 0;
    u_strToUTF8(utf8, sizeof utf8, &length, units, count, &status);
    reading.utf8.assign(utf8, static_cast<std::size_t>(length));
    char back[16] = {};
    status = U_ZERO_ERROR;
    ucnv_resetFromUnicode(icu);
    const int32_t backLength = ucnv_fromUChars(icu, back, 16, units, count, &status);
    reading.exact =
        U_SUCCESS(status) != 0 && std::string(back, static_cast<std::size_t>(backLength)) == bytes;
    return reading;
}

// The encodings of one- and two-byte sequences without state are converted through a table read
// from ICU's converter: for every byte and every pair, what ICU itself decodes, and exact only
// where ICU stores that character as that sequence again. (Big5 and Shift_JIS come from the
// standard's indexes instead: index_tables_test.cpp.)
TEST(EncodingCodec, readsEachTableEncodingAsIcuDoes) {
    // (IBM866, KOI8-U, windows-874, -1253 and -1255 are read from the standard's index.)
    const char* singleByte[] = {
        "windows-1250", "windows-1251", "windows-1252", "windows-1254", "windows-1256",
        "windows-1257", "windows-1258", "ISO-8859-2",   "ISO-8859-5",   "ISO-8859-7",
        "ISO-8859-8",   "ISO-8859-15",  "KOI8-R",       "macintosh",    "x-mac-cyrillic",
    };
    const char* doubleByte[] = {"EUC-KR"};
    const auto check = [](const char* encoding, bool pairs) {
        SCOPED_TRACE(encoding);
        const auto codec = EncodingCodec::open(encoding);
        ASSERT_TRUE(codec.has_value());
        UErrorCode status = U_ZERO_ERROR;
        UConverter* icu = ucnv_open(*icuConverterName(encoding), &status);
        ASSERT_TRUE(U_SUCCESS(status));
        ucnv_setToUCallBack(icu, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
        ucnv_setFromUCallBack(icu, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
        std::size_t differing = 0;
        for (int first = 0; first < 256; ++first) {
            for (int second = pairs ? 0 : 256; second <= 256; ++second) {
                std::string bytes(1, static_cast<char>(first));
                if (second < 256) {
                    bytes += static_cast<char>(second);
                }
                const IcuReading expected = icuReading(icu, bytes);
                const bool same = codec->toUtf8(bytes).value_or("(none)") == expected.utf8 &&
                                  codec->roundTripUtf8(bytes).has_value() == expected.exact;
                if (!same && differing++ < 5) {
                    ADD_FAILURE() << "bytes " << first << " " << second << ": ICU gives "
                                  << expected.utf8 << (expected.exact ? ", exact" : "");
                }
            }
        }
        EXPECT_EQ(differing, 0u);
        ucnv_close(icu);
    };
    for (const char* encoding : singleByte) {
        check(encoding, false);
    }
    for (const char* encoding : doubleByte) {
        check(encoding, true);
    }
}

// What ICU makes of a whole text through the converter: its UTF-8, or none if some sequence is no
// character.
std::optional<std::string> icuUtf8(UConverter* icu, const std::string& bytes) {
    std::u16string units(bytes.size() + 1, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    ucnv_resetToUnicode(icu);
    const int32_t count = ucnv_toUChars(icu, units.data(), static_cast<int32_t>(units.size()),
                                        bytes.data(), static_cast<int32_t>(bytes.size()), &status);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    std::string utf8(units.size() * 3, '\0');
    int32_t length = 0;
    u_strToUTF8(utf8.data(), static_cast<int32_t>(utf8.size()), &length, units.data(), count,
                &status);
    utf8.resize(static_cast<std::size_t>(length));
    return utf8;
}

// Every exact sequence of an encoding, each behind a run of ASCII of its own length (up to two
// steps of eight), as bytes and as the UTF-8 they read as; and the first sequence that decodes
// but is not exact. The reading is ICU's where icu is given, else the codec's own, sequence by
// sequence (for a table that is the standard's).
struct LongText {
    std::string text;
    std::string expected;
    std::string notExact;
};
LongText longTextOf(const EncodingCodec& codec, UConverter* icu, bool pairs) {
    LongText made;
    std::size_t count = 0;
    const auto add = [&](const std::string& sequence) {
        const std::string run(count % 17, static_cast<char>('a' + count % 26));
        ++count;
        bool exact = false;
        bool decodes = false;
        if (icu == nullptr) {
            const std::optional<std::string> utf8 = codec.roundTripUtf8(sequence);
            exact = utf8.has_value();
            decodes = exact || codec.toUtf8(sequence).has_value();
            if (exact) {
                made.expected += run + *utf8;
            }
        } else {
            const IcuReading reading = icuReading(icu, sequence);
            exact = reading.exact;
            decodes = reading.utf8 != "(none)";
        }
        if (exact) {
            made.text += run + sequence;
        } else if (decodes && made.notExact.empty()) {
            made.notExact = sequence;
        }
    };
    for (int first = 0; first < 256; ++first) {
        add(std::string(1, static_cast<char>(first)));
        for (int second = 0x40; pairs && second < 256 && first >= 0x80; ++second) {
            add(std::string{static_cast<char>(first), static_cast<char>(second)});
        }
    }
    if (icu != nullptr) {
        made.expected = icuUtf8(icu, made.text).value_or("(none)");
    }
    return made;
}

// Texts are converted with runs of ASCII passed over several bytes at a time: every exact sequence
// of each table encoding, behind runs of every length up to two steps, reads as ICU reads the
// whole text (or as the standard's table reads each sequence) and is encoded back to the same
// bytes; and one sequence that is not exact, or no character, after such a run still fails.
TEST(EncodingCodec, convertsLongTextsWithAsciiRunsAsIcuDoes) {
    struct Case {
        const char* encoding;
        bool pairs;
        bool fromIcu;  // its table read from ICU, not from the standard's index
    };
    const Case cases[] = {{"windows-1251", false, true}, {"windows-1252", false, true},
                          {"KOI8-R", false, true},       {"macintosh", false, true},
                          {"ISO-8859-16", false, false}, {"Shift_JIS", true, false},
                          {"EUC-KR", true, true},        {"Big5", true, false}};
    for (const auto& [encoding, pairs, fromIcu] : cases) {
        SCOPED_TRACE(encoding);
        const auto codec = EncodingCodec::open(encoding);
        ASSERT_TRUE(codec.has_value());
        UErrorCode status = U_ZERO_ERROR;
        const std::optional<const char*> icuName = icuConverterName(encoding);
        UConverter* icu = fromIcu && icuName ? ucnv_open(*icuName, &status) : nullptr;
        if (icu != nullptr) {
            ucnv_setToUCallBack(icu, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
            ucnv_setFromUCallBack(icu, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                                  &status);
        }
        const LongText made = longTextOf(*codec, icu, pairs);
        const std::string& text = made.text;
        const std::string& expected = made.expected;
        const std::string& notExact = made.notExact;
        if (icu != nullptr) {
            ucnv_close(icu);
        }
        ASSERT_GT(text.size(), 256u * 8);
        EXPECT_EQ(codec->toUtf8(text).value_or("(none)"), expected);
        EXPECT_EQ(codec->roundTripUtf8(text).value_or("(none)"), expected);
        const auto back = codec->fromUtf8(expected);
        ASSERT_TRUE(std::holds_alternative<std::string>(back));
        EXPECT_EQ(std::get<std::string>(back), text);
        // The text, a run of ASCII, and then the sequence.
        const auto ending = [&text](std::string_view sequence) {
            std::string longer = text;
            longer.append(16, 'a');
            longer += sequence;
            return longer;
        };
        if (!notExact.empty()) {
            EXPECT_TRUE(codec->toUtf8(ending(notExact)).has_value());
            EXPECT_FALSE(codec->roundTripUtf8(ending(notExact)).has_value());
        }
        if (std::string_view(encoding) == "Shift_JIS") {
            EXPECT_FALSE(codec->toUtf8(ending("\x81\x20")).has_value());
            EXPECT_FALSE(codec->roundTripUtf8(ending("\x93")).has_value());
        }
    }
}

TEST(EncodingCodec, opensOnlyWhatIcuCanConvert) {
    EXPECT_FALSE(EncodingCodec::open("replacement").has_value());
    EXPECT_FALSE(EncodingCodec::open("no-such-encoding").has_value());
    EXPECT_EQ(EncodingCodec::open("KOI8-R")->encoding(), "KOI8-R");
}

}  // namespace
}  // namespace quorvel
