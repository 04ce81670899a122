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

// Starts the program with its standard input from a file (or /dev/null), its outputs to files,
// and the environment's variables and the further ones given ("NAME=value").
pid_t start(const std::vector<std::string>& arguments, const std::string& input = "/dev/null",
            std::vector<std::string> variables = {}) {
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
    std::vector<char*> environment;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        environment.push_back(*variable);
    }
    for (std::string& variable : variables) {
        environment.push_back(variable.data());
    }
    environment.push_back(nullptr);
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environment.data()), 0);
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

Ran run(const std::vector<std::string>& arguments, const std::string& input = "/dev/null",
        std::vector<std::string> variables = {}) {
    return finish(start(arguments, input, std::move(variables)));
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
    EXPECT_EQ(good.errors, "quorvel-harvest: 1 input (82 B), 1 page, 2 links, 0 failures\n");
    EXPECT_EQ(run({"-q", "page.html"}).errors, "");

    const Ran missing = run({"missing.html", "page.html", "--edition", "lean"});
    EXPECT_EQ(missing.exitCode(), 1);
    EXPECT_EQ(missing.output, "http://one.example/,One\r\nhttp://two.example/,Two\r\n");
    EXPECT_EQ(missing.errors,
              "quorvel-harvest: missing.html: No such file or directory\n"
              "quorvel-harvest: 1 input (82 B), 1 page, 2 links, 1 failure: missing.html\n");

    for (const std::vector<std::string>& wrong : {std::vector<std::string>{},
                                                  {"--format", "xml", "page.html"},
                                                  {"--resolve", "page.html"},
                                                  {"--jobs", "0", "page.html"},
                                                  {"--shard", "2/2", "page.html"},
                                                  {"--shard", "slurm", "page.html"},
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
    const Ran noList = run({"--inputs-from", "missing.list"});
    EXPECT_EQ(noList.exitCode(), 1);
    EXPECT_EQ(noList.errors,
              "quorvel-harvest: missing.list: No such file or directory\n"
              "quorvel-harvest: 0 inputs (0 B), 0 pages, 0 links, 1 failure: "
              "missing.list\n");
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
    // How many pages were scanned before the save gave up is a matter of timing; that it failed,
    // and on what, is not.
    EXPECT_EQ(refused.errors.rfind("quorvel-harvest: Cannot create file folder\n"
                                   "quorvel-harvest: 1 input (82 B), ",
                                   0),
              0u)
        << refused.errors;
    EXPECT_TRUE(refused.errors.ends_with(" links, 1 failure: folder\n")) << refused.errors;
}

// Pages of several sizes in a folder, archives gzip per record and uncompressed, and one archive
// that is most of the bytes.
std::vector<std::string> writeCorpus() {
    fs::create_directories("site/deeper");
    for (unsigned n = 0; n < 24; ++n) {
        writeBytes((n % 3 == 0 ? "site/deeper/page" : "site/page") + std::to_string(n) + ".html",
                   testing::htmlPage(n, 200 + (n * 7919) % 30000));
    }
    std::vector<std::string> records;
    for (unsigned n = 0; n < 6; ++n) {
        testing::RecordToWrite record;
        record.targetUri = "http://" + std::to_string(n) + ".example/";
        record.content = testing::httpResponse(testing::htmlPage(100 + n, 5000));
        records.push_back(testing::warcRecord(record));
    }
    writeBytes("site/records.warc.gz", testing::gzippedEach(records));
    writeBytes("plain.warc", testing::joined(records));
    testing::RecordToWrite big;
    big.targetUri = "http://big.example/";
    big.content = testing::httpResponse(testing::htmlPage(7, 3000000));
    writeBytes("big.warc.gz", testing::gzippedEach({testing::warcRecord(big)}));
    return {"site", "plain.warc", "big.warc.gz", "page.html"};
}

// The value of a whole number's field in a report's JSON.
std::uint64_t reportField(const std::string& report, const std::string& field) {
    const std::size_t at = report.find("\"" + field + "\":");
    EXPECT_NE(at, std::string::npos) << field << " in " << report;
    return at == std::string::npos ? 0 : std::stoull(report.substr(at + field.size() + 3));
}

// The parts of a list cut for many processes, put one after another, are the one run's output:
// the same bytes (csv: each part with its header), each input harvested once.
TEST(HarvestProgram, itsPartsOneAfterAnotherAreTheWholeRun) {
    const TempDir dir;
    const CurrentDirectory inside(dir.path());
    writeBytes("page.html", kPage);
    std::vector<std::string> inputs = writeCorpus();
    const std::size_t inputCount = 24 + 1 + 1 + 1 + 1;
    for (const std::string format : {"lines", "records", "csv", "jsonl"}) {
        std::vector<std::string> whole = {"-q", "-f", format};
        whole.insert(whole.end(), inputs.begin(), inputs.end());
        const Ran one = run(whole);
        ASSERT_EQ(one.exitCode(), 0) << one.errors;
        ASSERT_GT(one.output.size(), 100000u);
        for (const std::size_t count : {1U, 2U, 3U, 7U, 40U}) {
            SCOPED_TRACE(format + " in " + std::to_string(count) + " parts");
            std::string joined;
            std::uint64_t inputsHarvested = 0;
            for (std::size_t index = 0; index < count; ++index) {
                std::vector<std::string> part = whole;
                part.insert(part.end(),
                            {"--shard", std::to_string(index) + "/" + std::to_string(count), "-o",
                             "part", "--report", "part.json"});
                const Ran ran = run(part);
                ASSERT_EQ(ran.exitCode(), 0) << ran.errors;
                std::string bytes = readBytes("part");
                const std::string header = "page,address,text\r\n";
                if (format == "csv") {
                    ASSERT_EQ(bytes.rfind(header, 0), 0u);
                    if (index > 0) {
                        bytes.erase(0, header.size());
                    }
                }
                joined += bytes;
                const std::string report = readBytes("part.json");
                EXPECT_EQ(reportField(report, "part"), index);
                EXPECT_EQ(reportField(report, "parts"), count);
                inputsHarvested += reportField(report, "inputs");
            }
            EXPECT_TRUE(joined == one.output);
            EXPECT_EQ(inputsHarvested, inputCount);
        }
    }
}

// A task of a Slurm job array harvests its part by the array's variables; anywhere else,
// --shard slurm is refused as a usage error that says why.
TEST(HarvestProgram, aSlurmArrayTaskHarvestsItsPart) {
    const TempDir dir;
    const CurrentDirectory inside(dir.path());
    writeBytes("page.html", kPage);
    std::vector<std::string> inputs = writeCorpus();
    for (const std::string id : {"5", "6", "9"}) {
        std::vector<std::string> byArray = {"-q", "--shard", "slurm"};
        byArray.insert(byArray.end(), inputs.begin(), inputs.end());
        std::vector<std::string> byNumber = {"-q", "--shard",
                                             std::to_string(std::stoi(id) - 5) + "/5"};
        byNumber.insert(byNumber.end(), inputs.begin(), inputs.end());
        const Ran task = run(byArray, "/dev/null",
                             {"SLURM_ARRAY_TASK_ID=" + id, "SLURM_ARRAY_TASK_MIN=5",
                              "SLURM_ARRAY_TASK_MAX=9", "SLURM_ARRAY_TASK_COUNT=5"});
        EXPECT_EQ(task.exitCode(), 0) << task.errors;
        EXPECT_FALSE(task.output.empty());
        EXPECT_TRUE(task.output == run(byNumber).output) << id;
    }
    const Ran outside = run({"--shard", "slurm", "page.html"});
    EXPECT_EQ(outside.exitCode(), 2);
    EXPECT_NE(outside.errors.find("SLURM_ARRAY_TASK_ID is not set"), std::string::npos)
        << outside.errors;
}

// The summary at the end names what failed, and so does the report, with the exit status; what
// cannot be listed fails the first part only, so that a list cut into parts fails once.
TEST(HarvestProgram, itsSummaryAndReportNameWhatFailed) {
    const TempDir dir;
    const CurrentDirectory inside(dir.path());
    writeBytes("page.html", kPage);
    writeBytes("other.html", kPage);
    const Ran whole = run({"--report", "report.json", "missing.html", "page.html"});
    EXPECT_EQ(whole.exitCode(), 1);
    const std::string report = readBytes("report.json");
    EXPECT_EQ(report.rfind("{\"inputs\":1,\"bytes\":82,\"pages\":1,\"links\":2,\"failures\":[{"
                           "\"input\":\"missing.html\",\"problem\":\"No such file or "
                           "directory\"}],\"status\":1,\"seconds\":",
                           0),
              0u)
        << report;
    EXPECT_TRUE(report.ends_with("}\n")) << report;

    const std::vector<std::string> list = {"missing.html", "page.html", "other.html"};
    std::vector<std::string> first = {"--shard", "0/2", "--report", "first.json"};
    first.insert(first.end(), list.begin(), list.end());
    std::vector<std::string> second = {"--shard", "1/2", "--report", "second.json"};
    second.insert(second.end(), list.begin(), list.end());
    const Ran firstPart = run(first);
    const Ran secondPart = run(second);
    EXPECT_EQ(firstPart.exitCode(), 1);
    EXPECT_EQ(firstPart.errors,
              "quorvel-harvest: missing.html: No such file or directory\n"
              "quorvel-harvest: part 0 of 2: 1 input (82 B), 1 page, 2 links, 1 failure: "
              "missing.html\n");
    EXPECT_EQ(secondPart.exitCode(), 0);
    EXPECT_EQ(secondPart.errors,
              "quorvel-harvest: part 1 of 2: 1 input (82 B), 1 page, 2 links, 0 failures\n");
    EXPECT_EQ(firstPart.output + secondPart.output, kLines + kLines);
    EXPECT_EQ(reportField(readBytes("first.json"), "status"), 1u);
    EXPECT_EQ(reportField(readBytes("second.json"), "status"), 0u);
}

// A signal ends it at once, even while an input keeps it waiting: the file named by -o stays as
// it was, no report is written, nothing is left beside them, and it ends by that signal.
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
        const pid_t pid =
            start({"-o", "links.csv", "--report", "report.json", "-j", "2", "slow.html"});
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
