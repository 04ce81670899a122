// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "status_line.h"

#include <gtest/gtest.h>

#include <QLabel>

namespace quorvel {
namespace {

TEST(StatusLine, showsAtOnceThenAtMostOncePerIntervalAndAlwaysTheLastAtTheEnd) {
    QLabel label;
    StatusLine status(label, 3600 * 1000);  // an interval no test run reaches
    status.set(" Writing Line #: 1");
    EXPECT_EQ(label.text(), " Writing Line #: 1");
    // Both texts arrive within the interval that the first one started, so neither reaches the
    // label yet.
    status.set(" Writing Line #: 2");
    status.set(" Writing Line #: 3");
    EXPECT_EQ(label.text(), " Writing Line #: 1");
    // Puts out the held text without waiting for the interval; #2 was replaced by #3 and never
    // shows.
    status.finish();
    EXPECT_EQ(label.text(), " Writing Line #: 3");
}

TEST(StatusLine, withNoIntervalEveryTextShows) {
    QLabel label;
    // With a zero interval nothing is held back, so each check passes without a call to finish().
    StatusLine status(label, 0);
    for (const char* text : {"a", "b", "Found 2 valid links."}) {
        status.set(text);
        EXPECT_EQ(label.text(), text);
    }
}

}  // namespace
}  // namespace quorvel
