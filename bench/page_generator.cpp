// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "page_generator.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>

#include "encoding_codec.h"

namespace quorvel::bench {

// Builds HTML test pages of a requested size, the same bytes for the same arguments, since a
// running item number is the only thing that varies their content. A command-line word is first
// turned into a page kind, which then decides whether link items, paragraphs or both are appended
// and in which language the link texts are. The page is assembled in UTF-8 until it is big enough,
// then loses its line breaks if it is the one-line kind, and is converted to another encoding
// last.
PageKind pageKindFromName(std::string_view name) {
    static constexpr std::pair<std::string_view, PageKind> kNames[] = {
        {"dense", PageKind::AnchorDense},   {"oneline", PageKind::OneLine},
        {"noanchors", PageKind::NoAnchors}, {"mixed", PageKind::Mixed},
        {"western", PageKind::Western},     {"russian", PageKind::Russian},
        {"japanese", PageKind::Japanese},
    };
    // The match is exact and case-sensitive: "Dense" or an empty name falls through to the
    // exception.
    for (const auto& [known, kind] : kNames) {
        if (name == known) {
            return kind;
        }
    }
    throw std::invalid_argument(
        "page kind is dense, oneline, noanchors, mixed, western, russian or japanese");
}

namespace {

// Link texts in a language, as UTF-8: each line takes the next.
std::string_view linkText(PageKind kind, std::size_t n) {
    static constexpr std::string_view kWestern[] = {"Été à la crème brûlée ", "Café déjà vu ",
                                                    "Über Größe ", "Niño año "};
    static constexpr std::string_view kRussian[] = {"Новости дня ", "Погода в Москве ",
                                                    "Спорт и отдых ", "Экономика России "};
    static constexpr std::string_view kJapanese[] = {"今日のニュース", "東京の天気",
                                                     "スポーツと趣味", "日本の経済"};
    // The 4 is the length of each table, so item 5 takes entry 1. The item's number follows the
    // text directly.
    switch (kind) {
        case PageKind::Western:
            return kWestern[n % 4];
        case PageKind::Russian:
            return kRussian[n % 4];
        case PageKind::Japanese:
            return kJapanese[n % 4];
        default:
            return "Article&nbsp;";
    }
}

// Indented like a saved page, so runs of spaces are there to collapse.
void appendLinkItem(std::string& page, std::size_t n, PageKind kind) {
    const std::string id = std::to_string(n);
    page += "    <li><a href=\"https://example.org/articles/";
    page += id;
    page += "\">";
    page += linkText(kind, n);
    page += id;
    page += "</a>  <a href=\"/local/";
    page += id;
    page += "\"><img src=\"t";
    page += id;
    // The third anchor is in capitals, scheme included, beside an absolute link and a relative one
    // that holds only an image.
    page += ".png\" alt=\"thumb\"></a> <A HREF=\"HTTP://MIRROR.EXAMPLE/";
    page += id;
    page += "\">Mirror</A></li>\r\n";
}

void appendParagraph(std::string& page, std::size_t n) {
    page += "  <div class=\"para\"><p>Paragraph ";
    page += std::to_string(n);
    page +=
        " of plain text, with <b>bold</b> and <i>italic</i> words,   spaces and a tab\there."
        "</p></div>\r\n";
}

}  // namespace

std::string generatePage(PageKind kind, std::size_t targetBytes, std::string_view encoding) {
    std::optional<EncodingCodec> codec;
    // An empty encoding and "UTF-8" both leave the bytes as built, but "UTF-8" is still declared
    // in the page.
    if (!encoding.empty() && encoding != "UTF-8") {
        codec = EncodingCodec::open(encoding);
        if (!codec) {
            throw std::invalid_argument("no converter for " + std::string(encoding));
        }
    }
    // Counted in UTF-8, the page is made bigger by as much as its encoding makes it smaller, as
    // measured on a small one.
    double grow = 1.0;
    if (codec) {
        // The probe names no encoding, so this call goes only one level deep. If its 66,000 bytes
        // became 44,000, grow would be 1.5 and a 100 MB target would be built as 150 MB of UTF-8.
        const std::string probe = generatePage(kind, std::size_t{1} << 16);
        grow = double(probe.size()) / double(std::get<std::string>(codec->fromUtf8(probe)).size());
    }
    std::string page;
    page.reserve(std::size_t(double(targetBytes) * grow) + 512);
    page += "<!DOCTYPE html>\r\n<html><head>";
    if (!encoding.empty()) {
        page += "<meta charset=\"";
        page += encoding;
        page += "\">";
    }
    page += "<title>Generated</title></head><body><ul>\r\n";
    // The size is checked before each round, so the last item is whole and may pass the target; a
    // target of 0 gives a page with no items.
    for (std::size_t n = 0; double(page.size()) < double(targetBytes) * grow; ++n) {
        if (kind != PageKind::NoAnchors) {
            appendLinkItem(page, n, kind);
        }
        if (kind == PageKind::NoAnchors || kind == PageKind::Mixed) {
            appendParagraph(page, n);
        }
    }
    page += "</ul></body></html>\r\n";
    if (kind == PageKind::OneLine) {
        // Compacts in place: out never gets ahead of the character being read, so nothing unread
        // is overwritten.
        std::size_t out = 0;
        for (const char c : page) {
            if (c != '\r' && c != '\n') {
                page[out++] = c;
            }
        }
        page.resize(out);
    }
    if (codec) {
        auto bytes = codec->fromUtf8(page);
        page = std::move(std::get<std::string>(bytes));
    }
    return page;
}

}  // namespace quorvel::bench
