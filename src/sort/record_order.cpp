// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "record_order.h"

namespace quorvel {

int RecordOrder::compareConverted(std::string_view left, std::string_view right) {
    // ICU compares UTF-8 as it is, without decoding it first.
    return collator_.compareUtf8(asUtf8(left, left_), asUtf8(right, right_));
}

std::string_view RecordOrder::asUtf8(std::string_view line, Converted& converted) {
    if (line.data() == converted.line.data() && line.size() == converted.line.size()) {
        return converted.utf8;
    }
    if (isAscii(line)) {
        return line;
    }
    converted.utf8.clear();
    appendWindows1252AsUtf8(line, converted.utf8);
    converted.line = line;
    return converted.utf8;
}

}  // namespace quorvel
