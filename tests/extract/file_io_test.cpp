// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "file_io.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "exceptions.h"
#include "temp_dir.h"

namespace quorvel {
namespace {

using testing::TempDir;
namespace fs = std::filesystem;

template <typename Error, typename Action>
std::string messageOf(Action action) {
    try {
        action();
    } catch (const Error& error) {
        return error.what();
    }
    return "(nothing was raised)";
}

std::vector<std::string> entriesOf(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(WriteFileReplacing, createsAndReplacesWithExactBytes) {
    TempDir dir;
    const std::string path = dir.file("links.csv");
    writeFileReplacing(path, "first\r\n");
    EXPECT_EQ(testing::readBytes(path), "first\r\n");

    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    writeFileReplacing(path, std::string("x\0y", 3));
    EXPECT_EQ(testing::readBytes(path), std::string("x\0y", 3));
    EXPECT_EQ(fs::status(path).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    writeFileReplacing(path, "");
    EXPECT_EQ(fs::file_size(path), 0u);
    EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"links.csv"});
}

TEST(WriteFileReplacing, newFileGetsTheUsualPermissions) {
    TempDir dir;
    const mode_t previous = ::umask(022);
    writeFileReplacing(dir.file("new.csv"), "x");
    ::umask(previous);
    struct stat info {};
    ASSERT_EQ(::stat(dir.file("new.csv").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
}

TEST(WriteFileReplacing, writesThroughASymbolicLink) {
    TempDir dir;
    testing::writeBytes(dir.file("real.csv"), "old");
    fs::create_symlink(dir.file("real.csv"), dir.file("link.csv"));
    writeFileReplacing(dir.file("link.csv"), "new");
    EXPECT_TRUE(fs::is_symlink(dir.file("link.csv")));
    EXPECT_EQ(testing::readBytes(dir.file("real.csv")), "new");
}

TEST(WriteFileReplacing, fullDeviceIsAnErrorNamingTheFile) {
    EXPECT_EQ(messageOf<Exception>([] { writeFileReplacing("/dev/full", "some bytes"); }),
              "Cannot write file /dev/full: No space left on device");
}

TEST(WriteFileReplacing, failedWriteLeavesTheOldFileWholeAndNoLeftovers) {
    TempDir dir;
    const std::string path = dir.file("urlsave.txt");
    const std::string old(3000, 'o');
    testing::writeBytes(path, old);

    // A file size limit makes the write fail part way, as a full disk would.
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previousHandler = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::string message =
        messageOf<Exception>([&] { writeFileReplacing(path, std::string(5000, 'n')); });
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(message, "Cannot write file " + path + ": File too large");
    EXPECT_EQ(testing::readBytes(path), old);
    EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"urlsave.txt"});
}

TEST(WriteFileReplacing, unwritableFolderOrAFolderInTheWayRaisesCreateError) {
    TempDir dir;
    EXPECT_EQ(messageOf<EFCreateError>([&] { writeFileReplacing(dir.path().string(), "x"); }),
              "Cannot create file " + dir.path().string());

    const std::string folder = dir.unwritableFolder().string();
    const std::string path = folder + "/urlsave.txt";
    EXPECT_EQ(messageOf<EFCreateError>([&] { writeFileReplacing(path, "x"); }),
              "Cannot create file " + path);
    EXPECT_FALSE(fs::exists(path));
}

TEST(WriteFileReplacing, missingFolderRaisesCreateError) {
    TempDir dir;
    const std::string path = dir.file("no/such/folder.csv");
    EXPECT_EQ(messageOf<EFCreateError>([&] { writeFileReplacing(path, "x"); }),
              "Cannot create file " + path);
}

}  // namespace
}  // namespace quorvel
