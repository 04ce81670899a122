// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "text_codec.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

std::u16string decode(std::string_view bytes, ByteEncoding encoding) {
    std::u16string out;
    decodeAppend(bytes, encoding, out);
    return out;
}

TEST(TextCodec, validUtf8IsRecognised) {
    struct Case {
        std::string_view bytes;
        bool valid;
    };
    const Case cases[] = {
        {"", true},
        {"plain ascii", true},
        {"caf\xc3\xa9", true},
        {"\xe4\xb8\xad\xe6\x96\x87", true},  // CJK
        {"\xf0\x9f\x94\x97", true},          // outside the BMP
        {"caf\xe9", false},                  // Windows-1252 "é"
        {"\xc3", false},                     // cut short
        {"\xc0\xaf", false},                 // overlong "/"
        {"\xed\xa0\x80", false},             // a surrogate
        {"\xf4\x90\x80\x80", false},         // past U+10FFFF
        {"\x80", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isValidUtf8(c.bytes), c.valid) << testing::PrintToString(std::string(c.bytes));
    }
}

TEST(TextCodec, aCharacterIsCheckedWhereverItFallsAmongRunsOfAscii) {
    // ASCII is passed over in blocks; what follows must be checked at any offset in a block.
    const std::string_view characters[] = {"\xc3\xa9", "\xe4\xb8\xad", "\xf0\x9f\x94\x97"};
    const std::string_view brokenOnes[] = {"\xe9", "\xc3", "\xe4\xb8", "\xc0\xaf", "\x80"};
    for (std::size_t before = 0; before < 20; ++before) {
        for (const std::size_t after : {std::size_t{0}, std::size_t{1}, std::size_t{9}}) {
            const auto around = [before, after](std::string_view c) {
                std::string text(before, 'a');
                text.append(c).append(after, 'z');
                return text;
            };
            EXPECT_TRUE(isAscii(around(""))) << before << ", " << after;
            for (const std::string_view c : characters) {
                EXPECT_TRUE(isValidUtf8(around(c))) << before << ", " << after;
                EXPECT_FALSE(isAscii(around(c))) << before << ", " << after;
            }
            for (const std::string_view c : brokenOnes) {
                EXPECT_FALSE(isValidUtf8(around(c)))
                    << before << ", " << after << ": " << testing::PrintToString(std::string(c));
            }
        }
    }
}

// ESC, SO and SI shift ISO-2022-JP and are no text of its own: bytes that hold one do not read
// as themselves, wherever in a word or a block of words they fall. The controls beside them and
// every other ASCII byte do.
TEST(TextCodec, onlyAsciiWithoutAShiftReadsAsItself) {
    for (std::size_t before = 0; before < 70; ++before) {
        for (const std::size_t after : {std::size_t{0}, std::size_t{3}, std::size_t{9}}) {
            const auto around = [before, after](char c) {
                std::string text(before, 'a');
                text.push_back(c);
                return text.append(after, '\\');
            };
            for (const char shift : {'\x1B', '\x0E', '\x0F'}) {
                EXPECT_FALSE(readsAsAscii(around(shift)))
                    << before << ", " << after << ", " << int(shift);
            }
            for (const char plain : {'\x0D', '\x0C', '\x10', '\x1A', '\x1C', '\x00', '\x7F', '~'}) {
                EXPECT_TRUE(readsAsAscii(around(plain)))
                    << before << ", " << after << ", " << int(plain);
            }
            EXPECT_FALSE(readsAsAscii(around('\x8E'))) << before << ", " << after;
        }
    }
}

TEST(TextCodec, decodesUtf8IntoUtf16) {
    EXPECT_EQ(decode("caf\xc3\xa9", ByteEncoding::Utf8), u"caf\u00e9");
    EXPECT_EQ(decode("\xe4\xb8\xad", ByteEncoding::Utf8), u"\u4e2d");
    EXPECT_EQ(decode("\xf0\x9f\x94\x97", ByteEncoding::Utf8), u"\U0001F517");
}

TEST(TextCodec, eachByteOfNoWellFormedSequenceDecodesAsAReplacementCharacter) {
    EXPECT_EQ(decode("a\xe4\xb8z", ByteEncoding::Utf8), u"a\ufffd\ufffdz");  // cut short
    EXPECT_EQ(decode("\xc0\xaf", ByteEncoding::Utf8), u"\ufffd\ufffd");      // overlong "/"
    EXPECT_EQ(decode("caf\xe9", ByteEncoding::Utf8), u"caf\ufffd");          // at the very end
}

TEST(TextCodec, decodesWindows1252KeepingUnassignedBytes) {
    EXPECT_EQ(decode("\xc4pfel \x80 \x9f \xff", ByteEncoding::Windows1252),
              u"\u00c4pfel \u20ac \u0178 \u00ff");
    EXPECT_EQ(decode("\x81\x8d\x8f\x90\x9d", ByteEncoding::Windows1252),
              u"\u0081\u008d\u008f\u0090\u009d");
}

}  // namespace
}  // namespace quorvel

namespace quorvel {
namespace {

TEST(TextCodec, windows1252RoundTripsEveryByteThroughUtf8) {
    std::string every;
    for (int b = 1; b < 256; ++b) {
        every.push_back(static_cast<char>(b));
    }
    const std::string utf8 = windows1252ToUtf8(every);
    EXPECT_TRUE(isValidUtf8(utf8));
    std::string back;
    ASSERT_TRUE(utf8ToWindows1252(utf8, back));
    EXPECT_EQ(back, every);
    EXPECT_EQ(windows1252ToUtf8("caf\xe9 \x80"), "caf\xc3\xa9 \xe2\x82\xac");
}

TEST(TextCodec, charactersOutsideWindows1252CannotBeEncoded) {
    std::string out;
    EXPECT_FALSE(utf8ToWindows1252("\xe4\xb8\xad", out));      // CJK
    EXPECT_FALSE(utf8ToWindows1252("\xf0\x9f\x94\x97", out));  // outside the BMP
    EXPECT_TRUE(utf8ToWindows1252("\xc5\x93", out));           // "œ" is 0x9C
    EXPECT_EQ(out, "\x9c");
    // Nor can bytes that are not UTF-8, not even the overlong form of an ASCII character.
    EXPECT_FALSE(utf8ToWindows1252("caf\xe9", out));
    EXPECT_FALSE(utf8ToWindows1252("\xc0\xaf", out));
}

}  // namespace
}  // namespace quorvel
