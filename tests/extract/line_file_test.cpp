// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "line_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "exceptions.h"
#include "temp_dir.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;

// Opening and reading both stand inside the try, so it makes no difference which of them raises
// the error. Any other kind of exception passes through and fails the test.
std::string openErrorOf(const std::string& path) {
    try {
        LineFile file(path);
        file.forEachLine([](std::string_view) {});
    } catch (const EFOpenError& error) {
        return error.what();
    }
    return "(nothing was raised)";
}

TEST(LineFile, whatCannotBeReadRaisesOpenErrorWithThePathAsGiven) {
    testing::TempDir dir;
    // This must stop the test on failure: without the pipe its path would pass as one more missing
    // file.
    ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0600), 0);
    // A pipe with no writer would block a plain open; it must fail at once instead.
    const std::string paths[] = {dir.file("missing.html"), dir.path().string(),
                                 dir.file("pipe"),         "/dev/null",
                                 "relative/missing.html",  ""};
    // /dev/null can be opened and read without trouble, so it has to be refused for not being a
    // regular file.
    for (const std::string& path : paths) {
        EXPECT_EQ(openErrorOf(path), "Cannot open file " + path);
    }
}

TEST(LineFile, fileWithoutReadPermissionRaisesOpenError) {
    testing::TempDir dir;
    const std::string path = dir.file("secret.html");
    testing::writeBytes(path, "<a href=\"http://x\">x</a>");
    fs::permissions(path, fs::perms::none);
    if (::access(path.c_str(), R_OK) == 0) {
        GTEST_SKIP() << "this user reads files whatever their permissions (root)";
    }
    EXPECT_EQ(openErrorOf(path), "Cannot open file " + path);
}

TEST(LineFile, readsEveryByteOfBinaryLinesUpToTheFirstNul) {
    testing::TempDir dir;
    const std::string path = dir.file("binary.bin");
    // The length of 10 keeps the NUL and the "re" after it in the file. Those two letters must not
    // show up in the lines, while 0x1a is an ordinary byte and ends nothing.
    testing::writeBytes(path, std::string("\xff\x80\x01\x1a\r\n\x7f\x00rest", 10));
    LineFile file(path, 3);
    std::vector<std::string> lines;
    file.forEachLine([&lines](std::string_view line) { lines.emplace_back(line); });
    EXPECT_EQ(lines, (std::vector<std::string>{"\xff\x80\x01\x1a", "\x7f"}));
}

}  // namespace
}  // namespace quorvel
