// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "line_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <string>

#include "packed_line.h"

namespace quorvel {
namespace {

// Every CR and LF counted as a line's break, one by one, as the need is worked out.
std::size_t plainNeed(const std::string& text) {
    const auto breaks = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\r') +
                                                 std::count(text.begin(), text.end(), '\n'));
    return text.size() + 2 * (breaks + 1) + (breaks + 1) * sizeof(PackedLine);
}

// Texts of nothing but breaks (as many to a block of bytes as there can be), of none, and of
// both mixed, each longer than the pieces the count goes by.
TEST(SortMemoryNeed, countsEveryBreakOfAnyText) {
    std::mt19937 random(3);
    std::string mixed;
    while (mixed.size() < 3'000'000) {
        mixed += "\r\nab\n\r\rcdef"[random() % 12];
    }
    const std::string texts[] = {"",
                                 "a",
                                 "\r\n",
                                 std::string(3'000'001, '\n'),
                                 std::string(2'100'000, '\r'),
                                 std::string(1'500'000, 'x'),
                                 mixed};
    for (const std::string& text : texts) {
        // Told from every thread that counts, the whole last.
        std::atomic<std::size_t> toldDone = 0;
        EXPECT_EQ(sortMemoryNeed(text, [&](std::size_t done, std::size_t) { toldDone = done; }),
                  plainNeed(text))
            << text.size() << " bytes";
        EXPECT_EQ(toldDone, text.size());
    }
}

}  // namespace
}  // namespace quorvel
