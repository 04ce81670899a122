// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "text_ops.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "byte_search.h"

namespace quorvel {

std::string asciiUpper(std::string_view text) {
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(), asciiUpperChar);
    return upper;
}

void replaceAllIgnoreCaseInto(std::string_view text, std::string_view pattern,
                              std::string_view replacement, std::string& result) {
    result.clear();
    const std::string upperPattern = asciiUpper(pattern);
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = findInAsciiUpper(text, upperPattern, from);
        if (at == npos) {
            break;
        }
        result.append(text.substr(from, at - from));
        result.append(replacement);
        from = at + pattern.size();
    }
    result.append(text.substr(from));
}

std::string decimal(long long value) {
    char digits[24];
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
