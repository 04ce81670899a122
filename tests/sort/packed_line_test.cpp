// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "packed_line.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvel {
namespace {

TEST(PackedLine, givesBackItsLineWhateverItsLengthAndBreak) {
    // 16 MB less a byte is the longest length kept; a longer line is measured to its break.
    const std::size_t longestKept = (std::size_t{1} << 24) - 1;
    const std::size_t lengths[] = {
        0, 1, 100, longestKept - 1, longestKept, longestKept + 1, longestKept + 1000};
    const char* const breaks[] = {"\r\n", "\n", "\r", ""};  // "": the text's last line
    for (const std::size_t length : lengths) {
        for (const std::string_view lineBreak : breaks) {
            std::string text = "first\n" + std::string(length, 'x') + std::string(lineBreak);
            if (!lineBreak.empty()) {
                text += "next";
            }
            const std::string_view line = std::string_view(text).substr(6, length);
            const std::string_view back = PackedLine(text, line).in(text);
            EXPECT_EQ(back.data(), line.data()) << length << ", break " << lineBreak.size();
            EXPECT_EQ(back.size(), length) << length << ", break " << lineBreak.size();
        }
    }
}

}  // namespace
}  // namespace quorvel
