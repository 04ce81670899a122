// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "ascii_order.h"

struct UCollator;

namespace quorvel {

// The user's collation order with letter case ignored (accents still count), from ICU.
class LocaleCollator {
  public:
    // localeId as ICU takes it ("de_DE"); empty for the root order.
    explicit LocaleCollator(const std::string& localeId);
    ~LocaleCollator();
    // A copy is a collator of its own: one collator must not be used by two threads at once.
    LocaleCollator(const LocaleCollator& other);
    LocaleCollator(LocaleCollator&& other) noexcept;
    LocaleCollator& operator=(const LocaleCollator&) = delete;
    LocaleCollator& operator=(LocaleCollator&&) = delete;

    // Negative, zero or positive as left sorts before, with or after right.
    int compare(std::u16string_view left, std::u16string_view right) const;
    // The same for valid UTF-8, without decoding it first. Most lines of a list of links are
    // ASCII, which a table orders many times faster, here, where a sort calls it.
    int compareUtf8(std::string_view left, std::string_view right) const {
        // Checked first, so that no line too long for ICU is read at all.
        if (left.size() > kLongestLine || right.size() > kLongestLine) {
            refuseLongLine();
        }
        const int ranked = ascii_.compare(left, right);
        return ranked != AsciiOrder::kUndecided ? ranked : compareUtf8ByIcu(left, right);
    }

  private:
    // ICU takes lengths as 32-bit counts.
    static constexpr std::size_t kLongestLine = std::numeric_limits<int32_t>::max();

    [[noreturn]] static void refuseLongLine();
    int compareUtf8ByIcu(std::string_view left, std::string_view right) const;

    UCollator* collator_;
    AsciiOrder ascii_;
};

// The collation locale the user's environment names (LC_ALL, then LC_COLLATE, then LANG), as an
// ICU locale id; empty for C, POSIX or nothing set.
std::string collationLocaleFromEnvironment();

}  // namespace quorvel
