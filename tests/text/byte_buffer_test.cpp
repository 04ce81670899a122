// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "byte_buffer.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvel {
namespace {

TEST(ByteBuffer, holdsExactlyWhatWasAppendedAcrossGrowth) {
    ByteBuffer buffer;
    std::string expected;
    EXPECT_EQ(buffer.view(), "");
    // Pieces from empty to several times the first allocation, NUL bytes included.
    for (std::size_t n = 0; n < 300; ++n) {
        const std::string piece(n * 37 % 9000, static_cast<char>(n % 256));
        buffer.append(piece);
        expected += piece;
        ASSERT_EQ(buffer.size(), expected.size());
    }
    EXPECT_EQ(buffer.view(), expected);

    ByteBuffer moved = std::move(buffer);
    EXPECT_EQ(moved.view(), expected);
    EXPECT_EQ(buffer.size(), 0u);  // NOLINT(bugprone-use-after-move): a moved-from buffer is empty

    moved.clear();
    EXPECT_EQ(moved.view(), "");
    moved.append("again");
    EXPECT_EQ(moved.view(), "again");

    buffer = std::move(moved);
    EXPECT_EQ(buffer.view(), "again");
}

}  // namespace
}  // namespace quorvel
