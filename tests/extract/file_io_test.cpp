// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "file_io.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <optional>
#include <vector>

#include "exceptions.h"
#include "temp_dir.h"

namespace quorvel {
namespace {

using testing::entriesOf;
using testing::TempDir;
namespace fs = std::filesystem;

// Runs the action and returns the text of the error it raises. An exception that is not an Error
// passes through and fails the test, so naming EFCreateError checks the kind of error as well as
// its words. The fixed text at the end lets a caller compare for success in the same way.
template <typename Error, typename Action>
std::string messageOf(Action action) {
    try {
        action();
    } catch (const Error& error) {
        return error.what();
    }
    return "(nothing was raised)";
}

TEST(WriteFileReplacing, createsAndReplacesWithExactBytes) {
    TempDir dir;
    const std::string path = dir.file("links.csv");
    writeFileReplacing(path, "first\r\n");
    EXPECT_EQ(testing::readBytes(path), "first\r\n");

    // The mode set here is 0640, which differs from the 0644 a new file gets under the common
    // umask of 022, so the check after the save shows that the mode was carried over from the old
    // file.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // The length has to be given: a string made from the literal alone would end at the NUL and
    // hold just "x".
    writeFileReplacing(path, std::string("x\0y", 3));
    EXPECT_EQ(testing::readBytes(path), std::string("x\0y", 3));
    EXPECT_EQ(fs::status(path).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    // Saving nothing still has to leave a file. file_size throws when there is none, so a missing
    // file cannot pass for an empty one.
    writeFileReplacing(path, "");
    EXPECT_EQ(fs::file_size(path), 0u);
    // After three saves the folder holds the one file, so no temporary file was left behind.
    EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"links.csv"});
}

TEST(WriteFileReplacing, newFileGetsTheUsualPermissions) {
    TempDir dir;
    // The umask belongs to the whole process, so it is fixed for this one save and put back before
    // the checks, which can leave the test early. With 022 the usual 0666 becomes 0644.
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
    // A rename onto the name of the link would put a regular file in its place and leave real.csv
    // with the old text. Both checks are needed to tell that apart from writing through the link.
    EXPECT_TRUE(fs::is_symlink(dir.file("link.csv")));
    EXPECT_EQ(testing::readBytes(dir.file("real.csv")), "new");
}

TEST(WriteFileReplacing, fullDeviceIsAnErrorNamingTheFile) {
    // /dev/full can be opened but refuses every write with ENOSPC, so this reaches the write error
    // and not the create error.
    EXPECT_EQ(messageOf<Exception>([] { writeFileReplacing("/dev/full", "some bytes"); }),
              "Cannot write file /dev/full: No space left on device");
}

TEST(WriteFileReplacing, failedWriteLeavesTheOldFileWholeAndNoLeftovers) {
    TempDir dir;
    const std::string path = dir.file("urlsave.txt");
    const std::string old(3000, 'o');
    // The old text is longer than the limit set below, so it must be written before the limit is
    // in force.
    testing::writeBytes(path, old);

    // A file size limit makes the write fail part way, as a full disk would.
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Writing past the limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored the write fails with EFBIG instead, and that gives the "File too large" in the
    // message.
    const auto previousHandler = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Just the soft limit is lowered. An ordinary user could not raise a lowered hard limit again,
    // and the limit would then hold for the tests that follow.
    small.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The message is kept for later so that the limit and the signal handler are restored before
    // any check can fail.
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
    // The path is the temporary folder itself, so no file can take its place.
    EXPECT_EQ(messageOf<EFCreateError>([&] { writeFileReplacing(dir.path().string(), "x"); }),
              "Cannot create file " + dir.path().string());

    const std::string folder = dir.unwritableFolder().string();
    const std::string path = folder + "/urlsave.txt";
    EXPECT_EQ(messageOf<EFCreateError>([&] { writeFileReplacing(path, "x"); }),
              "Cannot create file " + path);
    EXPECT_FALSE(fs::exists(path));
}

// Parent folders are not made on the way: the save fails and the message gives the whole path.
TEST(WriteFileReplacing, missingFolderRaisesCreateError) {
    TempDir dir;
    const std::string path = dir.file("no/such/folder.csv");
    EXPECT_EQ(messageOf<EFCreateError>([&] { writeFileReplacing(path, "x"); }),
              "Cannot create file " + path);
}

// The rename needs only the folder writable, so the file's own permissions must decide; a folder
// nothing can be created in still lets a writable file be saved, over itself.
TEST(WriteFileReplacing, permissionsDecideWhetherAndHowTheFileIsSaved) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root writes whatever the permissions say; run as an ordinary user";
    }
    using fs::perms;
    // In octal the four sets are 0755 for open, 0555 for locked, 0644 for writable and 0444 for
    // readOnly.
    const perms open = perms::owner_all | perms::group_read | perms::group_exec |
                       perms::others_read | perms::others_exec;
    const perms locked = perms::owner_read | perms::owner_exec | perms::group_read |
                         perms::group_exec | perms::others_read | perms::others_exec;
    const perms writable =
        perms::owner_read | perms::owner_write | perms::group_read | perms::others_read;
    const perms readOnly = perms::owner_read | perms::group_read | perms::others_read;
    struct Case {
        const char* what;
        perms folder;
        std::optional<perms> file;  // none: there is no file yet
        bool throughLink;           // written by the name of a link in another folder
        bool saved;
    };
    // In the first two cases the folder would allow a rename, yet the save must be refused because
    // the file is read-only. The fourth and fifth are the reverse: no temporary file can be made,
    // but the file itself can be written.
    const Case cases[] = {
        {"read-only file", open, readOnly, false, false},
        {"read-only file behind a link", open, readOnly, true, false},
        {"read-only file in a read-only folder", locked, readOnly, false, false},
        {"writable file in a read-only folder", locked, writable, false, true},
        {"writable file in a read-only folder, behind a link", locked, writable, true, true},
        {"new file in a read-only folder", locked, std::nullopt, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const fs::path folder = dir.path() / "folder";
        fs::create_directory(folder);
        const std::string file = (folder / "doc.csv").string();
        if (c.file) {
            testing::writeBytes(file, "old");
            fs::permissions(file, *c.file);
        }
        std::string path = file;
        if (c.throughLink) {
            path = dir.file("link.csv");
            fs::create_symlink(file, path);
        }
        // The folder is locked last, because the file could not be created in it afterwards.
        fs::permissions(folder, c.folder);

        const std::string message = messageOf<Exception>([&] { writeFileReplacing(path, "new"); });

        if (c.saved) {
            EXPECT_EQ(message, "(nothing was raised)");
            EXPECT_EQ(testing::readBytes(file), "new");
        } else {
            // The message names the path the caller gave, which is the link and not its target
            // when the file is reached through one.
            EXPECT_EQ(message, "Cannot create file " + path);
            if (c.file) {
                EXPECT_EQ(testing::readBytes(file), "old");
            }
        }
        // The mode must be the same whether the save went through or was refused.
        if (c.file) {
            EXPECT_EQ(fs::status(file).permissions(), *c.file);
        }
        EXPECT_EQ(entriesOf(folder),
                  c.file ? std::vector<std::string>{"doc.csv"} : std::vector<std::string>{});
    }
}

// Root keeps owner and group; an ordinary user can keep a group it belongs to. A change of owner
// clears the set-group-ID bit, so this also shows the mode is set after the owner.
TEST(WriteFileReplacing, keepsTheOwnerAndGroupWhereItMay) {
    uid_t owner = ::geteuid();
    gid_t group = 0;
    if (owner == 0) {
        owner = 4242;
        group = 4343;
    } else {
        // The first call, with size 0, just returns the number of groups. The second fills the
        // list, and its result trims it to what was stored.
        std::vector<gid_t> groups(static_cast<std::size_t>(::getgroups(0, nullptr)));
        groups.resize(
            static_cast<std::size_t>(::getgroups(static_cast<int>(groups.size()), groups.data())));
        // A new file normally gets the primary group anyway, so keeping that group would prove
        // nothing. Another one is needed.
        const auto other = std::find_if(groups.begin(), groups.end(),
                                        [](gid_t gid) { return gid != ::getegid(); });
        if (other == groups.end()) {
            GTEST_SKIP() << "needs root, or a user in a group besides its primary one";
        }
        group = *other;
    }
    TempDir dir;
    const std::string path = dir.file("shared.csv");
    testing::writeBytes(path, "old");
    ASSERT_EQ(::chown(path.c_str(), owner, group), 0);
    // The mode is set after chown here too, since chown may clear the set-group-ID bit.
    ASSERT_EQ(::chmod(path.c_str(), 02750), 0);

    writeFileReplacing(path, "new");

    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, owner);
    EXPECT_EQ(info.st_gid, group);
    // The mask 07777 keeps the set-ID and sticky bits, which 0777 would drop from the comparison.
    EXPECT_EQ(info.st_mode & 07777, 02750u);
    EXPECT_EQ(testing::readBytes(path), "new");
}

}  // namespace
}  // namespace quorvel
