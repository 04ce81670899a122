// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "piecewise_codec.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "encoding_codec.h"
#include "exceptions.h"

namespace quorvel {
namespace {

// Lines of the text in an encoding, some all ASCII, so that pieces of both kinds are cut.
std::string linesOf(const std::string& text) {
    std::string lines;
    for (int n = 0; n < 400; ++n) {
        lines += n % 3 == 0
                     ? "<a href=\"https://example.org/" + std::to_string(n) + "\">x</a>\r\n"
                     : "<a href=\"https://example.org/\">" + text + std::to_string(n) + "</a>\r\n";
    }
    return lines;
}

std::string gathered(const ViewBytes::NextPiece& next) {
    std::string whole;
    for (std::string piece = next(); !piece.empty(); piece = next()) {
        whole += piece;
    }
    return whole;
}

// Encoded a small piece at a time, at line ends, a text comes out as it does encoded whole, in
// the encodings that shift state too (ISO-2022-JP is back in ASCII at each line's end).
TEST(EncodeInPieces, givesTheBytesOfTheWholeTextEncodedAtOnce) {
    struct Case {
        const char* encoding;
        std::string text;
    };
    const Case cases[] = {
        {"windows-1251", "Ссылка на страницу "},
        {"Shift_JIS", "日本語のページ "},
        {"ISO-2022-JP", "日本語のページ "},
        {"gb18030", "中文网页 € "},
        {"Big5", "中文網頁 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.encoding);
        const std::optional<EncodingCodec> codec = EncodingCodec::open(c.encoding);
        ASSERT_TRUE(codec);
        const std::string utf8 = linesOf(c.text);
        auto whole = encodeWhole(*codec, utf8, utf8.size());
        ASSERT_TRUE(std::holds_alternative<std::string>(whole));
        for (const std::size_t pieceBytes : {std::size_t{1}, std::size_t{100}, std::size_t{4096}}) {
            EXPECT_EQ(gathered(encodeInPieces(*codec, utf8, pieceBytes)),
                      std::get<std::string>(whole))
                << pieceBytes;
        }
        // The codec's own text, decoded, comes back to the same bytes.
        EXPECT_EQ(codec->toUtf8(std::get<std::string>(whole)), utf8);
    }
}

// A character the encoding cannot store is told when its piece is asked for, on its line in the
// whole text, after the pieces before it were given.
TEST(EncodeInPieces, aCharacterTheEncodingCannotStoreIsToldWithItsLine) {
    const std::optional<EncodingCodec> codec = EncodingCodec::open("windows-1251");
    ASSERT_TRUE(codec);
    const std::string utf8 = linesOf("Ссылка ") + "<a>Ω</a>\r\n" + linesOf("Ссылка ");
    const ViewBytes::NextPiece next = encodeInPieces(*codec, utf8, 1000);
    std::string before;
    try {
        for (std::string piece = next(); !piece.empty(); piece = next()) {
            before += piece;
        }
        ADD_FAILURE() << "nothing was raised";
    } catch (const UnstorableCharacter& unstorable) {
        EXPECT_EQ(unstorable.character(), U'Ω');
        EXPECT_EQ(unstorable.line(), 401U);
        EXPECT_EQ(unstorable.encoding(), "windows-1251");
    }
    // What came before is the text's start, up to a line's end before that line.
    const std::optional<std::string> decoded = codec->toUtf8(before);
    ASSERT_TRUE(decoded);
    EXPECT_GT(decoded->size(), 0U);
    EXPECT_EQ(utf8.compare(0, decoded->size(), *decoded), 0);
    EXPECT_LT(decoded->size(), utf8.find("Ω"));
}

}  // namespace
}  // namespace quorvel
