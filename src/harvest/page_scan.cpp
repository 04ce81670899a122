// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "page_scan.h"

#include <algorithm>

#include "utf16_text.h"

namespace quorvel {
namespace {

// Where a page tells nothing of its encoding, the one browsers suggest for the user's language,
// as in the window.
const std::string& fallbackEncoding() {
    static const std::string encoding(suggestedEncodingForLocale(messagesLocaleFromEnvironment()));
    return encoding;
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool startsWithIgnoringCase(std::string_view text, std::string_view lowerWord) {
    if (text.size() < lowerWord.size()) {
        return false;
    }
    for (std::size_t i = 0; i < lowerWord.size(); ++i) {
        if (lower(text[i]) != lowerWord[i]) {
            return false;
        }
    }
    return true;
}

// An attribute's value from at (just past its "="), quoted or not.
std::string valueAt(std::string_view tag, std::size_t at) {
    while (at < tag.size() && isSpace(tag[at])) {
        ++at;
    }
    if (at < tag.size() && (tag[at] == '"' || tag[at] == '\'')) {
        const std::size_t end = tag.find(tag[at], at + 1);
        return std::string(
            tag.substr(at + 1, (end == std::string_view::npos ? tag.size() : end) - at - 1));
    }
    std::size_t end = at;
    while (end < tag.size() && !isSpace(tag[end]) && tag[end] != '>') {
        ++end;
    }
    return std::string(tag.substr(at, end - at));
}

}  // namespace

std::optional<std::string> findBaseHref(std::string_view text) {
    for (std::size_t at = text.find('<'); at != std::string_view::npos;
         at = text.find('<', at + 1)) {
        const std::string_view rest = text.substr(at + 1);
        if (!startsWithIgnoringCase(rest, "base") ||
            (rest.size() > 4 && !isSpace(rest[4]) && rest[4] != '>' && rest[4] != '/')) {
            continue;
        }
        const std::size_t close = rest.find('>');
        const std::string_view tag =
            rest.substr(4, close == std::string_view::npos ? std::string_view::npos : close - 4);
        for (std::size_t name = 0; name < tag.size(); ++name) {
            if ((name == 0 || isSpace(tag[name - 1]) || tag[name - 1] == '/') &&
                startsWithIgnoringCase(tag.substr(name), "href")) {
                std::size_t equals = name + 4;
                while (equals < tag.size() && isSpace(tag[equals])) {
                    ++equals;
                }
                if (equals < tag.size() && tag[equals] == '=') {
                    return valueAt(tag, equals + 1);
                }
            }
        }
    }
    return std::nullopt;
}

PageScan::PageScan(Options options)
    : options_(options),
      view_(options.sort),
      scanner_(view_),
      lines_([this](std::string_view piece, bool lineEnds) {
          scanner_.scanPiece(piece, lineEnds);
          if (options_.findBase && !baseHref_) {
              lookForBase(piece, lineEnds);
          }
      }) {}

void PageScan::feed(std::string_view bytes) {
    if (!started_) {
        head_.append(bytes);
        if (head_.size() > kEncodingDetectionBytes) {
            start(false);
        }
        return;
    }
    scanBytes(bytes);
}

void PageScan::start(bool wholePage) {
    started_ = true;
    encoding_ = detectPageEncoding(
        std::string_view(head_).substr(0, std::min(head_.size(), kEncodingDetectionBytes)),
        wholePage, fallbackEncoding());
    utf16_ = encoding_.name.starts_with("UTF-16");
    bigEndian_ = encoding_.name == "UTF-16BE";
    markToSkip_ = utf16_ ? encoding_.byteOrderMark : 0;
    std::string head;
    head.swap(head_);
    scanBytes(head);
}

void PageScan::scanBytes(std::string_view bytes) {
    if (!utf16_) {
        lines_.feed(bytes);
        return;
    }
    // A UTF-16 page is scanned as the UTF-8 of its characters, a whole unit at a time, the two
    // halves of a surrogate pair together.
    const std::size_t skipped = std::min(markToSkip_, bytes.size());
    markToSkip_ -= skipped;
    unitsHeld_.append(bytes.substr(skipped));
    std::size_t whole = unitsHeld_.size() & ~std::size_t{1};
    if (whole >= 2) {
        const auto first = static_cast<unsigned char>(unitsHeld_[whole - 2]);
        const auto second = static_cast<unsigned char>(unitsHeld_[whole - 1]);
        const int last = bigEndian_ ? (first << 8 | second) : (second << 8 | first);
        if (last >= 0xD800 && last <= 0xDBFF) {
            whole -= 2;
        }
    }
    lines_.feed(utf16ToUtf8(std::string_view(unitsHeld_).substr(0, whole), bigEndian_));
    unitsHeld_.erase(0, whole);
}

void PageScan::lookForBase(std::string_view piece, bool lineEnds) {
    // The tag may be cut between two pieces, or run over lines: the end of the one before is
    // looked at again, a line's break kept as a space.
    constexpr std::size_t kKept = 2048;
    baseSearch_.append(piece);
    if (lineEnds) {
        baseSearch_.push_back(' ');
    }
    baseHref_ = findBaseHref(baseSearch_);
    if (baseSearch_.size() > kKept) {
        baseSearch_.erase(0, baseSearch_.size() - kKept);
    }
}

PageScan::Result PageScan::finish() {
    if (!started_) {
        start(true);
    }
    if (utf16_ && !unitsHeld_.empty()) {
        lines_.feed(utf16ToUtf8(unitsHeld_, bigEndian_));
        unitsHeld_.clear();
    }
    lines_.finish();
    Result result;
    result.encoding = encoding_;
    result.listEncoding = utf16_ ? "UTF-8" : encoding_.name;
    if (options_.sort) {
        sortViewLines(view_, result.listEncoding);
    }
    result.records = std::move(view_.text());
    result.baseHref = std::move(baseHref_);
    return result;
}

}  // namespace quorvel
