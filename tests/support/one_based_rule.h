// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The conversion rule's own search and cut, 1-based with 0 for "none", written out plainly: the
// reference the program's 0-based searches and its link text are checked against.

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace quorvel::testing {

// Position of the first occurrence of pattern in text, byte for byte, compared one offset after
// another; 0 when absent or when either is empty.
inline std::size_t oneBasedFind(std::string_view text, std::string_view pattern) {
    if (text.empty() || pattern.empty()) {
        return 0;
    }
    for (std::size_t at = 0; at + pattern.size() <= text.size(); ++at) {
        if (text.substr(at, pattern.size()) == pattern) {
            return at + 1;
        }
    }
    return 0;
}

// A start below 1 counts as 1; a count of zero or less, or a start past the end, gives an empty
// text; a count that runs past the end stops there.
inline std::string_view oneBasedSubText(std::string_view text, long long start, long long count) {
    if (start < 1) {
        start = 1;
    }
    const auto length = static_cast<long long>(text.size());
    if (count <= 0 || start > length) {
        return {};
    }
    return text.substr(static_cast<std::size_t>(start - 1),
                       static_cast<std::size_t>(std::min(count, length - start + 1)));
}

}  // namespace quorvel::testing
