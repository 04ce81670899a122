// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "text_ops.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "byte_search.h"

namespace quorvel {

// Searches, cuts, replaces and formats text byte by byte, keeping no state between calls. The
// case-blind and double-space scans are left to findUpperPattern and findDoubleSpace, whose
// zero-based offsets become 1-based positions or mark the stretches to copy. The replacing
// upper-cases its pattern first, while findInUpper passes its pattern on as given.
std::string ansiUpper(std::string_view text) {
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(), ansiUpperChar);
    return upper;
}

std::size_t find(std::string_view text, std::string_view pattern) {
    if (text.empty() || pattern.empty()) {
        return 0;
    }
    const std::size_t at = text.find(pattern);
    return at == std::string_view::npos ? 0 : at + 1;
}

std::size_t findInUpper(std::string_view text, std::string_view pattern) {
    const std::size_t at = findUpperPattern(text, pattern);
    return at == npos ? 0 : at + 1;
}

void replaceAllIgnoreCaseInto(std::string_view text, std::string_view pattern,
                              std::string_view replacement, std::string& result) {
    // Cleared before text is read, so none of the three views may point into result.
    result.clear();
    const std::string upperPattern = ansiUpper(pattern);
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = findUpperPattern(text, upperPattern, from);
        if (at == npos) {
            break;
        }
        result.append(text.substr(from, at - from));
        result.append(replacement);
        // Upper-casing keeps the length, so the match in text is as long as pattern.
        from = at + pattern.size();
    }
    result.append(text.substr(from));
}

std::string_view subText(std::string_view text, long long start, long long count) {
    if (start < 1) {
        start = 1;
    }
    const auto length = static_cast<long long>(text.size());
    if (count <= 0 || start > length) {
        return {};
    }
    // Comparing count with what is left avoids adding it to start, which could overflow: length 5,
    // start 4, count 10 gives min(10, 2), the last two bytes.
    return text.substr(static_cast<std::size_t>(start - 1),
                       static_cast<std::size_t>(std::min(count, length - start + 1)));
}

std::string decimal(long long value) {
    char digits[24];
    // No NUL is written; result.ptr marks the end.
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    return std::string(digits, result.ptr);
}

void collapseSpaces(std::string& text) {
    std::size_t run = findDoubleSpace(text);
    if (run == npos) {
        return;
    }
    // Each stretch up to the next run, with the run's first space, moves down over the spaces
    // dropped before it; it is read before anything is written over it.
    char* const data = text.data();
    const std::size_t size = text.size();
    // For "a", three spaces, "b", two spaces, "c": out starts at 2, "b" and one space move there
    // from 4, then "c" moves from 7 to 4, leaving size 5.
    std::size_t out = run + 1;
    for (;;) {
        std::size_t from = run + 2;
        while (from < size && data[from] == ' ') {
            ++from;
        }
        run = findDoubleSpace(text, from);
        const std::size_t end = run == npos ? size : run + 1;
        std::memmove(data + out, data + from, end - from);
        out += end - from;
        if (run == npos) {
            break;
        }
    }
    text.resize(out);
}

}  // namespace quorvel
