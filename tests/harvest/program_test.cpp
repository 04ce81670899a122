// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

// quorvel-harvest run as a user runs it: its exit status, its words on standard error, its
// output on standard output or in a file, and a signal's end.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "archive_writer.h"
#include "temp_dir.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;
using testing::CurrentDirectory;
using testing::entriesOf;
using testing::readBytes;
using testing::TempDir;
using testing::writeBytes;

struct Ran {
    int status = -1;  // as waitpid gives it
    std::string output;
    std::string errors;
    int exitCode() const { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }
};

// Starts the program with its standard input from a file (or /dev/null), its outputs to files.
pid_t start(const std::vector<std::string>& arguments, const std::string& input = "/dev/null") {
    std::vector<std::string> all = {QUORVEL_HARVEST};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    argv.reserve(all.size() + 1);
    for (std::string& argument : all) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, ".out", O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, ".err", O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

Ran finish(pid_t pid) {
    Ran ran;
    EXPECT_EQ(::waitpid(pid, &ran.status, 0), pid);
    ran.output = readBytes(".out");
    ran.errors = readBytes(".err");
    fs::remove(".out");
    fs::remove(".err");
    return ran;
}

Ran run(const std::vector<std::string>& arguments, const std::string& input = "/dev/null") {
    return finish(start(arguments, input));
}

const std::string kPage =
    "<html><a href=\"http://one.example/\">One</a>\n<a href=\"http://two.example/\">Two</a>\n";
const std::string kLines = "http://one.example/ , One\r\nhttp://two.example/ , Two\r\n";

// 0 when every input was read; 1 when one could not be, the output holding the rest; 2 for a
// usage error, with the synopsis.
TEST(HarvestProgram, itsExitStatusTellsWhatHappened) {
    const TempDir dir;
    const CurrentDirectory inside(dir.path());
    writeBytes("page.html", kPage);

    const Ran good = run({"page.html"});
    EXPECT_EQ(good.exitCode(), 0);
    EXPECT_EQ(good.output, kLines);
    EXPECT_EQ(good.errors, "");

    const Ran missing = run({"missing.html", "page.html", "--edition", "lean"});
    EXPECT_EQ(missing.exitCode(), 1);
    EXPECT_EQ(missing.output, "http://one.example/,One\r\nhttp://two.example/,Two\r\n");
    EXPECT_EQ(missing.errors, "quorvel-harvest: missing.html: No such file or directory\n");

    for (const std::vector<std::string>& wrong : {std::vector<std::string>{},
                                                  {"--format", "xml", "page.html"},
                                                  {"--resolve", "page.html"},
                                                  {"--jobs", "0", "page.html"},
                                                  {"--bogus", "page.html"}}) {
        const Ran usage = run(wrong);
        EXPECT_EQ(usage.exitCode(), 2);
        EXPECT_EQ(usage.output, "");
        EXPECT_NE(usage.errors.find("Usage: quorvel-harvest [OPTIONS] [INPUT...]"),
                  std::string::npos)
            << usage.errors;
    }
    const Ran help = run({"--help"});
    EXPECT_EQ(help.exitCode(), 0);
    EXPECT_NE(help.output.find("--inputs-from"), std::string::npos);
    EXPECT_EQ(run({"--version"}).output.rfind("quorvel-harvest ", 0), 0u);
}

// Standard input takes a page or an archive, told by their content; a list of inputs comes one
// a line or NUL-ended, from a file or standard input.
TEST(HarvestProgram, readsPagesArchivesAndListsFromStandardInput) {
    const TempDir dir;
    const CurrentDirectory inside(dir.path());
    writeBytes("page.html", kPage);
    testing::RecordToWrite record;
    record.targetUri = "http://site.example/";
    record.content = testing::httpResponse(kPage);
    writeBytes("site.warc.gz", testing::gzipped(testing::warcRecord(record)));

    EXPECT_EQ(run({"-"}, "page.html").output, kLines);
    EXPECT_EQ(run({"-f", "csv", "-"}, "site.warc.gz").output,
              "page,address,text\r\nhttp://site.example/,http://one.example/,One\r\n"
              "http://site.example/,http://two.example/,Two\r\n");
    writeBytes("list", std::string("page.html\0site.warc.gz\0", 23));
    EXPECT_EQ(run({"--inputs-from", "-", "-0"}, "list").output, kLines + kLines);
    writeBytes("list", "site.warc.gz\npage.html\n");
    EXPECT_EQ(run({"--inputs-from", "list"}).output, kLines + kLines);
}

// -o writes its file as a save does: whole, or not at all.
TEST(HarvestProgram, writesItsFileWholeOrNotAtAll) {
    const TempDir dir;
    const CurrentDirectory inside(dir.path());
    writeBytes("page.html", kPage);
    writeBytes("links.csv", "old");
    const Ran written = run({"-o", "links.csv", "page.html"});
    EXPECT_EQ(written.exitCode(), 0);
    EXPECT_EQ(readBytes("links.csv"), kLines);
    fs::create_directory("folder");
    const Ran refused = run({"-o", "folder", "page.html"});
    EXPECT_EQ(refused.exitCode(), 1);
    EXPECT_EQ(refused.errors, "quorvel-harvest: Cannot create file folder\n");
}

// A signal ends it at once, even while an input keeps it waiting: the file named by -o stays as
// it was, nothing is left beside it, and it ends by that signal.
TEST(HarvestProgram, aSignalEndsItAndLeavesTheFileAsItWas) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        const TempDir dir;
        const CurrentDirectory inside(dir.path());
        writeBytes("links.csv", "old");
        ASSERT_EQ(::mkfifo("slow.html", 0600), 0);
        // Held open for writing (read and write, so that opening it waits for nobody), fed a
        // page's start, and never closed: the program waits for the rest.
        const int fifo = ::open("slow.html", O_RDWR | O_CLOEXEC);
        ASSERT_GE(fifo, 0);
        ASSERT_EQ(::write(fifo, kPage.data(), kPage.size()), static_cast<ssize_t>(kPage.size()));
        const pid_t pid = start({"-o", "links.csv", "-j", "2", "slow.html"});
        // Waited for until the program has read what was written (a state, not a time).
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        int unread = 1;
        while (unread > 0 && std::chrono::steady_clock::now() < deadline) {
            ASSERT_EQ(::ioctl(fifo, FIONREAD, &unread), 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_EQ(unread, 0);
        ::kill(pid, signal);
        const Ran ended = finish(pid);
        ::close(fifo);
        EXPECT_TRUE(WIFSIGNALED(ended.status) && WTERMSIG(ended.status) == signal)
            << ended.status << " " << ended.errors;
        EXPECT_EQ(readBytes("links.csv"), "old");
        EXPECT_EQ(entriesOf("."), (std::vector<std::string>{"links.csv", "slow.html"}));
    }
}

}  // namespace
}  // namespace quorvel
