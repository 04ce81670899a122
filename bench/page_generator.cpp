// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "page_generator.h"

#include <stdexcept>

namespace quorvel::bench {

PageKind pageKindFromName(std::string_view name) {
    if (name == "dense") {
        return PageKind::AnchorDense;
    }
    if (name == "oneline") {
        return PageKind::OneLine;
    }
    if (name == "noanchors") {
        return PageKind::NoAnchors;
    }
    if (name == "mixed") {
        return PageKind::Mixed;
    }
    throw std::invalid_argument("page kind is dense, oneline, noanchors or mixed");
}

namespace {

// Indented like a saved page, so runs of spaces are there to collapse.
void appendLinkItem(std::string& page, std::size_t n) {
    const std::string id = std::to_string(n);
    page += "    <li><a href=\"https://example.org/articles/";
    page += id;
    page += "\">Article&nbsp;";
    page += id;
    page += "</a>  <a href=\"/local/";
    page += id;
    page += "\"><img src=\"t";
    page += id;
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

std::string generatePage(PageKind kind, std::size_t targetBytes) {
    std::string page;
    page.reserve(targetBytes + 512);
    page += "<!DOCTYPE html>\r\n<html><head><title>Generated</title></head><body><ul>\r\n";
    for (std::size_t n = 0; page.size() < targetBytes; ++n) {
        if (kind != PageKind::NoAnchors) {
            appendLinkItem(page, n);
        }
        if (kind == PageKind::NoAnchors || kind == PageKind::Mixed) {
            appendParagraph(page, n);
        }
    }
    page += "</ul></body></html>\r\n";
    if (kind == PageKind::OneLine) {
        std::size_t out = 0;
        for (const char c : page) {
            if (c != '\r' && c != '\n') {
                page[out++] = c;
            }
        }
        page.resize(out);
    }
    return page;
}

}  // namespace quorvel::bench
