// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "child_process.h"
#include "temp_dir.h"
#include "wait_for.h"

namespace quorvel {
namespace {

using testing::readBytes;

// The programs as a file manager's "Open With" starts them, with a page, and with more that
// they leave aside: the page is opened once the window shows, the rest named on the error
// output, and the window is up all the same.
TEST(ProgramStart, aPageGivenIsOpenedAndTheRestIsNamedAndLeftAside) {
    struct Program {
        const char* name;
        const char* path;
    };
    struct Names {
        const char* page;
        const char* second;
    };
    // Names are bytes: one that is not UTF-8 (Latin-1) is opened, and named, as it was given.
    for (const auto& [pageName, secondName] :
         {Names{"page.html", "second.html"}, Names{"caf\xE9.html", "d\xE9j\xE0.html"}}) {
        for (const Program& program : {Program{"HTML_Quorvel", QUORVEL_FULL_PROGRAM},
                                       Program{"QuorvelProject1", QUORVEL_LEAN_PROGRAM}}) {
            SCOPED_TRACE(std::string(program.name) + " with " + pageName);
            const testing::TempDir dir;
            const testing::CurrentDirectory inFolder(dir.path());
            const std::string page = dir.file(pageName);
            testing::writeBytes(page, "<p><a href=\"http://x/\">x</a></p>\n");
            const std::string second = dir.file(secondName);
            testing::ChildProcess child({program.path, "--frobnicate", page, second},
                                        STDERR_FILENO);
            ASSERT_TRUE(child.started());
            const std::string list = "<a href=\"http://x/\">x</a><br>\r\n";
            const bool opened = testing::waitFor([&] {
                return std::filesystem::exists("urlsave.txt") && readBytes("urlsave.txt") == list;
            });
            child.signal(SIGTERM);
            int status = 0;
            ASSERT_TRUE(child.waitForEnd(status)) << "the program did not end";
            EXPECT_TRUE(opened) << "the page was not opened";
            const std::string said = child.readRest();
            const std::string name = std::string(program.name) + ": ";
            EXPECT_NE(said.find(name + "unknown option --frobnicate, left aside\n"),
                      std::string::npos)
                << said;
            EXPECT_NE(said.find(name + second + " left aside: one page is opened at a time\n"),
                      std::string::npos)
                << said;
            // Ended by the signal, as the program does once its window has closed.
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
        }
    }
}

}  // namespace
}  // namespace quorvel
