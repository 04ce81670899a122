// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "child_process.h"
#include "temp_dir.h"

#if defined(__SANITIZE_ADDRESS__)
#define QUORVEL_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORVEL_ADDRESS_SANITIZER 1
#endif
#endif

namespace quorvel {
namespace {

using testing::readBytes;
using testing::TempDir;
using testing::writeBytes;

constexpr std::size_t kLineBytes = std::size_t(QUORVEL_GIANT_LINE_MB) << 20;

// One anchor whose address makes a line of about kLineBytes.
std::string giantAnchorPage() {
    std::string html = "<html><body><a href=\"http://x.example/";
    html.append(kLineBytes, 'a');
    html += "\">the one link</a></body></html>\n";
    return html;
}

struct Room {
    const char* name;
    int megabytes;  // what the limit leaves past what the program has in use before the page
    bool shown;     // the list, or the error box with the list the view had
};

class GiantLine : public ::testing::TestWithParam<Room> {};

// A page of one giant line, under a limit on the address space: its list is shown, its line cut
// where the widget could not lay it out at every paint, and written whole; or, where there is no
// room for the list, the program says there is not enough memory and keeps the list it had. The
// program goes on and ends as it should, in any case, rather than in the middle of a paint.
TEST_P(GiantLine, isShownCutOrIsNotEnoughMemoryAndTheProgramGoesOn) {
#ifdef QUORVEL_ADDRESS_SANITIZER
    GTEST_SKIP() << "the sanitizer's own memory makes the rooms mean something else";
#endif
    const Room& room = GetParam();
    TempDir dir;
    const testing::CurrentDirectory inFolder(dir.path());
    const std::string page = dir.file("small.html");
    writeBytes(page, "<a href=\"http://old.example/list\">old</a>\n");
    const std::string giant = dir.file("giant.html");
    writeBytes(giant, giantAnchorPage());

    testing::ChildProcess child(
        {QUORVEL_GIANT_LINE_CHILD, page, giant, std::to_string(room.megabytes)}, STDOUT_FILENO);
    ASSERT_TRUE(child.started());
    int status = 0;
    ASSERT_TRUE(child.waitForEnd(status)) << "the program did not end";
    const std::string output = child.readRest();
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << "\n" << output;
    EXPECT_EQ(WEXITSTATUS(status), 0) << output;
    if (room.shown) {
        EXPECT_EQ(output.find("box: "), std::string::npos) << output;
        EXPECT_NE(output.find("view: <a href=\"http://x.example/aaaa"), std::string::npos)
            << output;
        EXPECT_NE(output.find("aaaa\u2026\r\n\n"), std::string::npos) << output;
        EXPECT_NE(output.find("read-only"), std::string::npos) << output;
        EXPECT_TRUE(readBytes("urlsave.txt") == "<a href=\"http://x.example/" +
                                                    std::string(kLineBytes, 'a') +
                                                    "\">the one link</a><br>\r\n");
    } else {
        EXPECT_NE(output.find("box: Not enough memory: the list needs about "), std::string::npos)
            << output;
        EXPECT_NE(output.find("view: <a href=\"http://old.example/list\">old</a><br>"),
                  std::string::npos)
            << output;
        EXPECT_NE(output.find("editable"), std::string::npos) << output;
        EXPECT_EQ(readBytes("urlsave.txt"), "<a href=\"http://old.example/list\">old</a><br>\r\n");
    }
}

// The rooms, for an 80 MB line: the list needs about 370 MB beside what the program has in use,
// and 250 are well short of it; laid out whole, the line alone would need 480 MB more, which 500
// do not leave.
INSTANTIATE_TEST_SUITE_P(UnderALimit, GiantLine,
                         ::testing::Values(Room{"roomForTheList", QUORVEL_GIANT_LINE_ROOM_MB, true},
                                           Room{"roomForLess", QUORVEL_GIANT_LINE_SHORT_ROOM_MB,
                                                false}),
                         [](const auto& room) { return std::string(room.param.name); });

}  // namespace
}  // namespace quorvel
