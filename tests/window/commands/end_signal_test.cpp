// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

#include "temp_dir.h"
#include "wait_for.h"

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
    writeBytes(target, "the user's old file\r\n");
    const std::vector<std::string> folderBefore = entriesOf(dir.path());

    int output[2];
    ASSERT_EQ(::pipe(output), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    std::vector<std::string> args = {QUORVEL_END_SIGNAL_CHILD, c.mode, page, target};
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(output[1]);

    // "R": the command is under way.
    pollfd ready{output[0], POLLIN, 0};
    char said = 0;
    const bool underWay = ::poll(&ready, 1, 120'000) == 1 && ::read(output[0], &said, 1) == 1;
    if (!underWay) {
        ::kill(child, SIGKILL);
    }
    ASSERT_TRUE(underWay) << "the command never got under way";
    ::kill(child, c.signal);

    int status = 0;
    // A bound for a hung child only; how fast it ends is measured in the benchmarks.
    const bool ended = testing::waitFor([&] { return ::waitpid(child, &status, WNOHANG) != 0; });
    if (!ended) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        FAIL() << "the program did not end";
    }
    // "S": the command was asked to stop, rather than the program killed in its middle.
    char rest[16] = {};
    const ssize_t restSize = ::read(output[0], rest, sizeof rest);
    ::close(output[0]);
    EXPECT_EQ(std::string(rest, static_cast<std::size_t>(std::max<ssize_t>(restSize, 0))), "S");
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), c.signal);
    EXPECT_EQ(readBytes(target), "the user's old file\r\n");
    if (std::string(c.mode) == "open") {
        EXPECT_EQ(readBytes("urlsave.txt"), "the list before\r\n");
    }
    EXPECT_EQ(entriesOf(dir.path()), folderBefore) << "something was left beside the files";
}

INSTANTIATE_TEST_SUITE_P(InACommand, EndSignal,
                         ::testing::Values(SignalCase{"termDuringOpen", SIGTERM, "open"},
                                           SignalCase{"termDuringSave", SIGTERM, "save"},
                                           SignalCase{"hangUpDuringOpen", SIGHUP, "open"},
                                           SignalCase{"interruptDuringSave", SIGINT, "save"}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
}  // namespace quorvel
