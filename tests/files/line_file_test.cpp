// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "line_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "exceptions.h"
#include "raised_message.h"
#include "temp_dir.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;

std::string openErrorOf(const std::string& path) {
    return testing::messageOf<EFOpenError>([&] {
        LineFile file(path);
        file.forEachLine([](std::string_view) {});
    });
}

TEST(LineFile, whatCannotBeReadRaisesOpenErrorWithThePathAsGiven) {
    testing::TempDir dir;
    ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0600), 0);
    // A pipe with no writer would block a plain open; it must fail at once instead.
    const std::string paths[] = {dir.file("missing.html"), dir.path().string(),
                                 dir.file("pipe"),         "/dev/null",
                                 "relative/missing.html",  ""};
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
    testing::writeBytes(path, std::string("\xff\x80\x01\x1a\r\n\x7f\x00rest", 10));
    LineFile file(path, 3);
    std::vector<std::string> lines;
    file.forEachLine([&lines](std::string_view line) { lines.emplace_back(line); });
    EXPECT_EQ(lines, (std::vector<std::string>{"\xff\x80\x01\x1a", "\x7f"}));
}

// The size given with the lines is the file's as it is read: a file still being written grows,
// and one cut short is never bigger than what was read from it.
TEST(LineFile, theSizeIsTheFilesAsItIsRead) {
    testing::TempDir dir;
    const std::string path = dir.file("page.html");
    testing::writeBytes(path, "one\ntwo\n");
    LineFile growing(path, 4);
    EXPECT_EQ(growing.size(), 8u);
    std::vector<std::size_t> sizes;
    growing.forEachLine([&](std::string_view line) {
        if (line == "one") {
            std::ofstream(path, std::ios::app) << "three\nfour\n";
        }
        sizes.push_back(growing.size());
    });
    EXPECT_EQ(sizes, (std::vector<std::size_t>{8, 19, 19, 19}));
    EXPECT_EQ(growing.bytesRead(), 19u);

    testing::writeBytes(path, "one\ntwo\nthree\n");
    LineFile shrinking(path, 4);
    EXPECT_EQ(shrinking.size(), 14u);
    std::vector<std::size_t> seen;
    shrinking.forEachLine([&](std::string_view line) {
        if (line == "one") {
            fs::resize_file(path, 8);
        }
        seen.push_back(shrinking.size());
    });
    EXPECT_EQ(seen, (std::vector<std::size_t>{14, 8}));
}

}  // namespace
}  // namespace quorvel
