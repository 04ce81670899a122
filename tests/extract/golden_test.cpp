// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include "anchor_scan.h"
#include "link_conversion.h"
#include "scan_fixture.h"

namespace quorvel {
namespace {

using namespace std::chrono_literals;
using testing::readBytes;

std::string fixture(const char* name) {
    return readBytes(std::string(QUORVEL_FIXTURES) + "/" + name);
}

class Golden : public testing::CommandTest {};

TEST_F(Golden, pageToWorkingFileToLinkLinesInBothEditions) {
    struct Case {
        ExtractEdition edition;
        const char* links;
    };
    // Both editions must write the same working file and differ just in the link lines. They share
    // one view, so the second round also shows that text from the first is replaced.
    for (const Case& c : {Case{kFullExtractEdition, "links_full.csv"},
                          Case{kLeanExtractEdition, "links_lean.csv"}}) {
        scanAnchors(view, std::string(QUORVEL_FIXTURES) + "/page.html", c.edition);
        EXPECT_EQ(readBytes("urlsave.txt"), fixture("urlsave.txt"));
        EXPECT_EQ(view.text(), fixture("urlsave.txt"));
        EXPECT_EQ(view.status, " Writing Line #: 10");

        // The conversion reads the urlsave.txt that the scan has just written, so the two calls
        // cannot change places. The zero delay skips the wait before the summary.
        convertToCsv(view, c.edition, 0ms);
        EXPECT_EQ(view.text(), fixture(c.links));
        EXPECT_EQ(view.status, "Found 6 valid links.");
    }
}

}  // namespace
}  // namespace quorvel
