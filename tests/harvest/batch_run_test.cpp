// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "batch_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "archive_writer.h"
#include "output_spool.h"
#include "stop_request.h"
#include "temp_dir.h"

namespace quorvel {
namespace {

using testing::CurrentDirectory;
using testing::gzipped;
using testing::httpResponse;
using testing::TempDir;
using testing::warcRecord;

std::string pageOf(int n, std::size_t links) {
    std::string page = "<html><body>\n";
    for (std::size_t link = 0; link < links; ++link) {
        page += "<a href=\"http://" + std::to_string(n) + ".example/" + std::to_string(link) +
                "\">link " + std::to_string(link) + "</a>\n";
    }
    return page + "</body></html>\n";
}

struct Result {
    std::string output;
    std::vector<std::string> messages;
    std::uint64_t failures = 0;
    std::uint64_t failuresTold = 0;  // messages that said they were failures
    std::uint64_t links = 0;
};

Result harvest(const std::vector<std::string>& names, BatchOptions options) {
    std::vector<HarvestInput> inputs;
    inputs.reserve(names.size());
    for (const std::string& name : names) {
        inputs.push_back({name, false, 0});
    }
    Result result;
    BatchProgress progress;
    const StopFlag stop = false;
    BatchRun run(
        inputs, options,
        [&](const BatchNote& note) {
            result.messages.push_back(note.input + ": " + note.words);
            result.failuresTold += note.failure ? 1 : 0;
        },
        progress, stop);
    for (std::string piece = run.next(); !piece.empty(); piece = run.next()) {
        result.output += piece;
    }
    result.failures = progress.failures;
    result.links = progress.links;
    return result;
}

// Pages and archives, small and large, in any number of jobs: the same bytes, the pages in
// input order and an archive's records in their order, the words in the same order too.
TEST(BatchRun, givesTheSameBytesWhateverTheJobs) {
    const TempDir dir;
    const CurrentDirectory inside(dir.path());
    std::vector<std::string> names;
    std::string archive;
    for (int n = 0; n < 40; ++n) {
        const std::string page = pageOf(n, n % 5 == 0 ? 20000 : 30);
        if (n % 3 == 0) {
            testing::RecordToWrite response;
            response.version = "1.0";
            response.targetUri = "<http://" + std::to_string(n) + ".example/>";
            // Some bodies gzip-encoded, as servers send them; one of them broken.
            if (n % 2 == 0) {
                std::string body = gzipped(page);
                if (n == 24) {
                    body.replace(20, 8, "XXXXXXXX");
                }
                response.content =
                    httpResponse(body, {"Content-Type: text/html", "Content-Encoding: gzip"});
            } else {
                response.content = httpResponse(page);
            }
            archive += gzipped(warcRecord(response));
            testing::RecordToWrite request;
            request.type = "request";
            request.content = "GET / HTTP/1.1\r\n\r\n";
            request.contentType = "application/http; msgtype=request";
            archive += gzipped(warcRecord(request));
        } else {
            const std::string name = "page" + std::to_string(n) + ".html";
            testing::writeBytes(name, page);
            names.push_back(name);
        }
        if (n == 20) {
            archive += "this is no gzip member";
        }
    }
    testing::writeBytes("site.warc.gz", archive);
    names.insert(names.begin() + 5, "site.warc.gz");
    names.insert(names.begin() + 9, "missing.html");

    BatchOptions options;
    options.jobs = 1;
    const Result one = harvest(names, options);
    EXPECT_GT(one.output.size(), 1000000u);
    EXPECT_NE(one.output.find("http://0.example/19999 , link 19999\r\nhttp://3.example/0"),
              std::string::npos);
    ASSERT_EQ(one.messages.size(), 3u);
    EXPECT_EQ(one.messages[0].rfind("site.warc.gz: record at offset ", 0), 0u) << one.messages[0];
    EXPECT_EQ(one.messages[1].rfind("site.warc.gz: record at offset ", 0), 0u) << one.messages[1];
    EXPECT_NE(one.messages[1].find("(http://24.example/): Content-Encoding \"gzip\": "),
              std::string::npos)
        << one.messages[1];
    EXPECT_EQ(one.messages[2], "missing.html: No such file or directory");
    EXPECT_EQ(one.failures, 3u);
    EXPECT_EQ(one.failuresTold, 3u);
    std::uint64_t lines = 0;
    for (std::size_t at = one.output.find("\r\n"); at != std::string::npos;
         at = one.output.find("\r\n", at + 2)) {
        ++lines;
    }
    EXPECT_EQ(one.links, lines);
    EXPECT_NE(one.output.find("http://30.example/29 , link 29\r\n"), std::string::npos);
    for (const unsigned jobs : {2U, 8U, 31U}) {
        options.jobs = jobs;
        const Result many = harvest(names, options);
        EXPECT_TRUE(many.output == one.output) << jobs << " jobs";
        EXPECT_EQ(many.messages, one.messages) << jobs << " jobs";
        EXPECT_EQ(many.failuresTold, many.failures) << jobs << " jobs";
        EXPECT_EQ(many.links, one.links) << jobs << " jobs";
    }
}

// What an input gives before its turn waits in memory, then in a temporary file, and comes back
// in order.
TEST(OutputSpool, keepsEverythingInOrderInMemoryOrInAFile) {
    OutputSpool spool;
    std::vector<std::string> added;
    for (int n = 0; n < 12; ++n) {
        added.emplace_back(std::size_t{1} << 20, static_cast<char>('a' + n));
        spool.addOutput(added.back());
        if (n == 5) {
            spool.addMessage("page.html", "a word", true);
        }
    }
    spool.close();
    const std::atomic<bool> stop = false;
    std::vector<std::string> got;
    while (auto entry = spool.next(stop)) {
        got.push_back(entry->message ? "message: " + entry->input + ": " + entry->bytes +
                                           (entry->failure ? " (a failure)" : "")
                                     : entry->bytes);
    }
    added.insert(added.begin() + 6, "message: page.html: a word (a failure)");
    EXPECT_TRUE(got == added);
}

// A stop ends the output at once, as a cancel.
TEST(BatchRun, aStopEndsTheOutput) {
    const TempDir dir;
    const CurrentDirectory inside(dir.path());
    testing::writeBytes("page.html", pageOf(1, 10));
    BatchProgress progress;
    StopFlag stop = false;
    BatchRun run(
        {{"page.html", false, 0}}, BatchOptions{}, [](const BatchNote&) {}, progress, stop);
    stop = true;
    EXPECT_THROW(run.next(), CommandCancelled);
}

}  // namespace
}  // namespace quorvel
