// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "status_text.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvel {
namespace {

// Checks next() against std::to_string over one unbroken run, so carries such as 99 to 100 and
// 99999 to 100000 are covered.
TEST(StatusText, runningCountReadsLikeTheDecimalCount) {
    WritingLineStatus status;
    for (long long count = 1; count <= 100500; ++count) {
        // Stops at the first mismatch rather than reporting up to 100500 of them.
        ASSERT_EQ(status.next(), " Writing Line #: " + std::to_string(count));
    }
    EXPECT_EQ(foundLinksStatus(0), "Found 0 valid links.");
    EXPECT_EQ(foundLinksStatus(1234), "Found 1234 valid links.");
}

}  // namespace
}  // namespace quorvel
