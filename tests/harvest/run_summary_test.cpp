// SPDX-FileCopyrightText: 2027 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "run_summary.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvel {
namespace {

// The line names the part, the counts, and each failed input once, the first five of them.
TEST(RunSummary, itsLineSaysWhatTheRunDidAndNamesWhatFailed) {
    RunSummary summary;
    summary.inputs = 1;
    summary.bytes = 812;
    summary.pages = 1;
    summary.links = 1;
    EXPECT_EQ(summaryLine(summary), "1 input (812 B), 1 page, 1 link, 0 failures");
    summary.shard = InputShard{2, 8};
    summary.inputs = 120;
    summary.bytes = 1400000000;
    summary.pages = 5310;
    summary.links = 48211;
    summary.failures = {{"a.warc.gz", "record at offset 0: cut short"},
                        {"a.warc.gz", "record at offset 90: cut short"}};
    EXPECT_EQ(summaryLine(summary),
              "part 2 of 8: 120 inputs (1.4 GB), 5310 pages, 48211 links, 2 failures: a.warc.gz");
    for (const char* name : {"b", "c", "d", "e", "f", "g"}) {
        summary.failures.push_back({name, "Permission denied"});
    }
    EXPECT_EQ(summaryLine(summary).substr(summaryLine(summary).find("8 failures")),
              "8 failures: a.warc.gz, b, c, d, e and 2 other inputs");
}

// The report is one JSON object a line: every failure, names not UTF-8 readable, the status.
TEST(RunSummary, itsReportIsJsonWithEveryFailure) {
    RunSummary summary;
    EXPECT_EQ(summaryJson(summary),
              "{\"inputs\":0,\"bytes\":0,\"pages\":0,\"links\":0,"
              "\"failures\":[],\"status\":0,\"seconds\":0.000}\n");
    summary.shard = InputShard{0, 3};
    summary.inputs = 2;
    summary.failures = {{"we\"ird\\\n.html", "Permission denied"}, {"caf\xe9.html", "gone"}};
    summary.status = 1;
    summary.seconds = 1.25;
    EXPECT_EQ(summaryJson(summary),
              "{\"part\":0,\"parts\":3,\"inputs\":2,\"bytes\":0,\"pages\":0,\"links\":0,"
              "\"failures\":[{\"input\":\"we\\\"ird\\\\\\n.html\",\"problem\":\"Permission "
              "denied\"},{\"input\":\"caf\xef\xbf\xbd.html\",\"problem\":\"gone\"}],"
              "\"status\":1,\"seconds\":1.250}\n");
}

}  // namespace
}  // namespace quorvel
