// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "child_process.h"
#include "temp_dir.h"

namespace quorvel {
namespace {

using testing::entriesOf;
using testing::readBytes;
using testing::TempDir;
using testing::writeBytes;

struct SignalCase {
    const char* name;
    int signal;
    const char* mode;  // the command the signal comes in: "open" or "save"
    // The save goes to a FIFO whose reader keeps it open and reads nothing, so the write waits.
    bool toStuckFifo = false;
};

class EndSignal : public ::testing::TestWithParam<SignalCase> {};

std::string bigPage() {
    std::string html;
    while (html.size() < 64'000'000) {
        html += "<p><a href=\"http://x.example/page\">a link's text</a></p>\n";
    }
    return html;
}

// The program, killed in the middle of a command: the command is cancelled, the files are as
// they were with nothing left beside them, and the program ends by the signal.
TEST_P(EndSignal, cancelsTheCommandAndEndsTheProgramLeavingTheFilesAsTheyWere) {
    const SignalCase& c = GetParam();
    TempDir dir;
    const testing::CurrentDirectory inFolder(dir.path());
    const std::string page = dir.file("big.html");
    writeBytes(page, bigPage());
    writeBytes("urlsave.txt", "the list before\r\n");
    const std::string target = dir.file("links.csv");
    int reader = -1;
    if (c.toStuckFifo) {
        ASSERT_EQ(::mkfifo(target.c_str(), 0600), 0);
        reader = ::open(target.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(reader, 0);
    } else {
        writeBytes(target, "the user's old file\r\n");
    }
    const std::vector<std::string> folderBefore = entriesOf(dir.path());

    testing::ChildProcess child({QUORVEL_END_SIGNAL_CHILD, c.mode, page, target}, STDOUT_FILENO);
    ASSERT_TRUE(child.started());
    // "R": the command is under way.
    ASSERT_EQ(child.readByte(), 'R') << "the command never got under way";
    child.signal(c.signal);
    int status = 0;
    ASSERT_TRUE(child.waitForEnd(status)) << "the program did not end";
    // "S": the command was asked to stop, rather than the program killed in its middle.
    EXPECT_EQ(child.readRest(), "S");
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), c.signal);
    if (reader >= 0) {
        ::close(reader);
    } else {
        EXPECT_EQ(readBytes(target), "the user's old file\r\n");
    }
    if (std::string(c.mode) == "open") {
        EXPECT_EQ(readBytes("urlsave.txt"), "the list before\r\n");
    }
    EXPECT_EQ(entriesOf(dir.path()), folderBefore) << "something was left beside the files";
}

INSTANTIATE_TEST_SUITE_P(InACommand, EndSignal,
                         ::testing::Values(SignalCase{"termDuringOpen", SIGTERM, "open"},
                                           SignalCase{"termDuringSave", SIGTERM, "save"},
                                           SignalCase{"hangUpDuringOpen", SIGHUP, "open"},
                                           SignalCase{"interruptDuringSave", SIGINT, "save"},
                                           SignalCase{"termDuringASaveToAStuckFifo", SIGTERM,
                                                      "save", true}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
}  // namespace quorvel
