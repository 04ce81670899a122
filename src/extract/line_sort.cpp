// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "line_sort.h"

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "text_codec.h"

namespace quorvel {

void sortLines(LineList& lines, const LocaleCollator& collator) {
    if (lines.size() < 2) {
        return;
    }
    const ByteEncoding encoding = detectEncoding(lines.text());
    // One key per line, so the sort compares bytes instead of collating each pair again.
    std::vector<std::string> keys(lines.size());
    std::u16string decoded;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        decoded.clear();
        decodeAppend(lines[i], encoding, decoded);
        collator.sortKey(decoded, keys[i]);
        keys[i].shrink_to_fit();
    }
    std::vector<std::size_t> order(lines.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(),
              [&keys](std::size_t left, std::size_t right) { return keys[left] < keys[right]; });
    lines.reorder(order);
}

}  // namespace quorvel
