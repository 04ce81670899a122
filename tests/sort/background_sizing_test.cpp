// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "background_sizing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "stop_request.h"

namespace quorvel {
namespace {

// The string is sized, all of it cleared, while its owner goes on; waiting for it tells how far
// the work has come, from the waiting thread, only forward, and last the whole.
TEST(BackgroundSizing, sizesTheStringWhileItsOwnerGoesOn) {
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{40'000'123}}) {
        SCOPED_TRACE(size);
        std::string text;
        text.reserve(size);
        std::vector<std::size_t> told;
        std::size_t total = 0;
        const auto caller = std::this_thread::get_id();
        bool elsewhere = false;
        {
            BackgroundSizing sizing(text, size, 3);
            sizing.wait([&](std::size_t done, std::size_t of) {
                elsewhere = elsewhere || std::this_thread::get_id() != caller;
                told.push_back(done);
                total = of;
            });
        }
        EXPECT_EQ(text.size(), size);
        EXPECT_TRUE(std::all_of(text.begin(), text.end(), [](char c) { return c == '\0'; }));
        ASSERT_FALSE(told.empty());
        EXPECT_EQ(told.back(), total);
        EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
        EXPECT_FALSE(elsewhere);
    }
}

// A throw from progress while waiting comes out (and the work stops, before the string goes).
TEST(BackgroundSizing, aThrowFromProgressComesOut) {
    constexpr std::size_t kSize = 200'000'000;
    std::string text;
    text.reserve(kSize);
    BackgroundSizing sizing(text, kSize, 2);
    EXPECT_THROW(sizing.wait([](std::size_t, std::size_t) { throw CommandCancelled(); }),
                 CommandCancelled);
}

}  // namespace
}  // namespace quorvel
