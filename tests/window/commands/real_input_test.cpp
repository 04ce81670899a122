// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "temp_dir.h"

namespace quorvel {
namespace {

bool onPath(const std::string& program) {
    std::istringstream path(std::getenv("PATH") != nullptr ? std::getenv("PATH") : "");
    std::string folder;
    while (std::getline(path, folder, ':')) {
        if (::access((std::filesystem::path(folder) / program).c_str(), X_OK) == 0) {
            return true;
        }
    }
    return false;
}

// Real input on a real X server, with a window manager where there is one: a tap in the view
// (its press and release sent at once, as a touchpad or a remote desktop sends them), two letters
// typed, and a click on the "File" menu's title, all while "Open HTML" replaces the list. Once
// the command ends, the letters are where the tap put the caret in the new list and nothing else
// of it changed, nothing is selected, and the File menu is open.
TEST(RealInput, aTapTypingAndAMenuClickDuringACommandAreAppliedAsMade) {
    if (!onPath("Xvfb") || !onPath("xdotool")) {
        GTEST_SKIP() << "needs Xvfb and xdotool (scripts/install-deps.sh checks installs them)";
    }
    testing::ChildProcess server(
        {"Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"},
        STDOUT_FILENO);
    const std::string display = server.readLine();
    ASSERT_FALSE(display.empty()) << "Xvfb did not start";
    ::setenv("DISPLAY", (":" + display).c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    std::vector<std::unique_ptr<testing::ChildProcess>> windowManager;
    if (onPath("openbox")) {
        windowManager.push_back(std::make_unique<testing::ChildProcess>(
            std::vector<std::string>{"openbox"}, STDOUT_FILENO));
    }

    const testing::TempDir dir;
    const testing::CurrentDirectory inFolder(dir.path());
    const std::string small = dir.file("small.html");
    testing::writeBytes(small, "<a href=\"http://x/\">x</a><p><a>y</a>");
    std::string html;
    for (std::size_t n = 0; html.size() < 16'000'000; ++n) {
        html += "<p><a href=\"http://x.example/" + std::to_string(n) + "\">text</a></p>\n";
    }
    const std::string big = dir.file("big.html");
    testing::writeBytes(big, html);

    testing::ChildProcess window({QUORVEL_REAL_INPUT_CHILD, small, big}, STDOUT_FILENO);
    std::istringstream points(window.readLine());
    std::string ready;
    std::string id;
    std::string viewX;
    std::string viewY;
    std::string fileX;
    std::string fileY;
    points >> ready >> id >> viewX >> viewY >> fileX >> fileY;
    ASSERT_EQ(ready, "R") << "the command was never held";
    // One run of xdotool each: "type" takes all that follows it as text.
    const std::vector<std::vector<std::string>> runs = {
        {"xdotool", "mousemove", "--window", id, viewX, viewY, "click", "1"},
        {"xdotool", "type", "Hi"},
        {"xdotool", "mousemove", "--window", id, fileX, fileY, "click", "1"},
    };
    int status = 0;
    for (const auto& run : runs) {
        testing::ChildProcess input(run, STDOUT_FILENO);
        ASSERT_TRUE(input.waitForEnd(status));
        ASSERT_EQ(status, 0) << "xdotool failed";
    }
    ASSERT_TRUE(window.tell('g'));
    EXPECT_EQ(window.readLine(), "PASS");
    EXPECT_TRUE(window.waitForEnd(status));
}

}  // namespace
}  // namespace quorvel
