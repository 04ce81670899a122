// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvel::bench {

enum class PageKind {
    AnchorDense,  // a link list: several anchors on every short line
    OneLine,      // the same page with its line breaks taken out
    NoAnchors,    // paragraphs of text and markup without a single anchor
    Mixed,        // the link list with a paragraph after every line: the list is half the page
    Western,      // the link list with French link texts
    Russian,      // the link list with Russian link texts
    Japanese,     // the link list with Japanese link texts
};

PageKind pageKindFromName(std::string_view name);

// A page of about targetBytes bytes (never less), the same for the same arguments. With an
// encoding (the Encoding Standard's name), the page declares it and is written in it.
std::string generatePage(PageKind kind, std::size_t targetBytes, std::string_view encoding = {});

}  // namespace quorvel::bench
