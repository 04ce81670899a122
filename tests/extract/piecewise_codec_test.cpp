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
// the encodings that shift state too.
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
        auto whole = codec->fromUtf8(utf8);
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

// ISO-2022-JP may stay in JIS X 0201 Roman (for a yen sign or an overline) across a line break:
// a piece that ends so hands its set to the next, and only the text's end returns to ASCII, so
// the bytes of pieces of any size, in turn or on every core, are those of the text encoded
// whole, which its decoder takes back.
TEST(EncodeInPieces, aPieceOfAnEncodingThatShiftsBeginsInTheSetTheOneBeforeLeft) {
    const std::optional<EncodingCodec> codec = EncodingCodec::open("ISO-2022-JP");
    ASSERT_TRUE(codec);
    ASSERT_TRUE(codec->shifts());
    std::string prices;
    for (int n = 0; n < 30; ++n) {
        prices += "<a href=\"https://example.jp/" + std::to_string(n) + "\">商品 ¥" +
                  std::to_string(n * 100) + "</a><br>\r\n";
    }
    const std::string texts[] = {
        "¥\n日",
        "‾\n\\\n",
        "¥\nabc\n\\\n日本\n",
        "¥a\nb\n~\n‾\n\n\n¥",
        "日本\n¥\n¥\n¥\n",
        "plain\nASCII\n¥\n",
        prices,
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(testing::PrintToString(text));
        const auto whole = codec->fromUtf8(text);
        ASSERT_TRUE(std::holds_alternative<std::string>(whole));
        const auto& bytes = std::get<std::string>(whole);
        ASSERT_EQ(codec->toUtf8(bytes), text);
        for (std::size_t pieceBytes = 1; pieceBytes <= 80; ++pieceBytes) {
            EXPECT_EQ(gathered(encodeInPieces(*codec, text, pieceBytes)), bytes) << pieceBytes;
            const auto onEveryCore = encodeWhole(*codec, text, pieceBytes);
            ASSERT_TRUE(std::holds_alternative<std::string>(onEveryCore)) << pieceBytes;
            EXPECT_EQ(std::get<std::string>(onEveryCore), bytes) << pieceBytes;
        }
    }
    EXPECT_EQ(std::get<std::string>(codec->fromUtf8("¥\n日")), "\x1B(J\\\n\x1B$BF|\x1B(B");
}

// ESC, SO and SI typed into an ISO-2022-JP list are no text the encoding can store: saving them
// raw would turn them into other characters when read back. Elsewhere they are stored as they are.
TEST(EncodeInPieces, aTypedShiftIsACharacterISO2022JPCannotStore) {
    const std::optional<EncodingCodec> japanese = EncodingCodec::open("ISO-2022-JP");
    const std::optional<EncodingCodec> russian = EncodingCodec::open("windows-1251");
    ASSERT_TRUE(japanese && russian);
    struct Case {
        std::string text;
        char32_t character;
        std::size_t line;
    };
    const Case cases[] = {
        {"\x1B$B0!\x1B(B", U'\x1B', 1},
        {"line\r\n\x0Eshifted out\r\n", U'\x0E', 2},
        {"a\r\nb\r\n\x0F", U'\x0F', 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        for (const std::size_t pieceBytes : {std::size_t{1}, std::size_t{4096}}) {
            const auto whole = encodeWhole(*japanese, c.text, pieceBytes);
            const auto* unstorable = std::get_if<EncodingCodec::Unstorable>(&whole);
            ASSERT_NE(unstorable, nullptr) << pieceBytes;
            EXPECT_EQ(unstorable->character, c.character);
            EXPECT_EQ(unstorable->line, c.line);
            try {
                gathered(encodeInPieces(*japanese, c.text, pieceBytes));
                ADD_FAILURE() << "nothing was raised";
            } catch (const UnstorableCharacter& raised) {
                EXPECT_EQ(raised.character(), c.character);
                EXPECT_EQ(raised.line(), c.line);
            }
            EXPECT_EQ(gathered(encodeInPieces(*russian, c.text, pieceBytes)), c.text);
        }
    }
}

// A list is decoded in pieces only where each is read as the whole text would be: bytes the
// codec refuses whole are refused in pieces too, whatever their size, and bytes it takes give
// the same text.
TEST(DecodeExactly, takesInPiecesWhatTheCodecTakesWhole) {
    const std::optional<EncodingCodec> codec = EncodingCodec::open("ISO-2022-JP");
    ASSERT_TRUE(codec);
    const std::string cases[] = {
        "\x0E\n\x04", "a\n\x0F\n",        "\x1B$B0!\x1B(B\n",     "x\n\x1B$B0!\x1B(B\nplain\n",
        "a\x1B(Bb\n", "\x1B(J\\\n\x1B(B", "\x1B(J\\\x1B(B\n\\\n",
    };
    for (const std::string& bytes : cases) {
        SCOPED_TRACE(testing::PrintToString(bytes));
        const std::optional<std::string> whole = codec->roundTripUtf8(bytes);
        for (std::size_t pieceBytes = 1; pieceBytes <= 8; ++pieceBytes) {
            const auto pieces = decodeExactly(*codec, bytes, pieceBytes);
            if (!pieces) {
                continue;  // pieces may be refused where a set spans them
            }
            ASSERT_TRUE(whole) << pieceBytes << ": taken in pieces, refused whole";
            std::string joined;
            for (const std::string& piece : *pieces) {
                joined += piece;
            }
            EXPECT_EQ(joined, *whole) << pieceBytes;
        }
    }
    EXPECT_FALSE(decodeExactly(*codec, "\x0E\n\x04", 1));
    EXPECT_TRUE(decodeExactly(*codec, "x\n\x1B$B0!\x1B(B\nplain\n", 1));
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
