// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>
#include <string_view>

#include "text_ops.h"

namespace quorvel {

// The status line while records or link lines are written: " Writing Line #: " and the count so
// far. The count goes up by one a line, so its digits are bumped in place rather than written
// out again for every line.
class WritingLineStatus {
  public:
    // The text for one more line.
    std::string_view next() {
        std::size_t digit = text_.size() - 1;
        while (text_[digit] == '9') {
            text_[digit--] = '0';
        }
        if (digit < kPrefix.size()) {
            text_.insert(kPrefix.size(), 1, '1');
        } else {
            ++text_[digit];
        }
        return text_;
    }

  private:
    static constexpr std::string_view kPrefix = " Writing Line #: ";
    std::string text_ = std::string(kPrefix) + "0";
};

// The status line after a conversion.
inline std::string foundLinksStatus(long long count) {
    return "Found " + decimal(count) + " valid links.";
}

}  // namespace quorvel
