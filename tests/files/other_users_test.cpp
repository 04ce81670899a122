// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Saves in a folder shared with other users, as /tmp is: sticky, and anyone may write in it.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "exceptions.h"
#include "file_io.h"
#include "raised_message.h"
#include "save_target.h"
#include "temp_dir.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;

std::string createErrorOf(const std::string& path) {
    return testing::messageOf<EFCreateError>([&] { writeFileReplacing(path, "new"); });
}

struct stat statOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info;
}

// The system's protected-symlinks rule, which a save applies itself whatever the system's
// setting: in a sticky folder anyone may write, only a link of this user's or of the folder's
// owner is followed.
TEST(PlantedLink, isALinkInASharedStickyFolderOfNeitherTheUserNorTheFolderOwner) {
    constexpr uid_t user = 1000;
    constexpr uid_t folderOwner = 0;
    constexpr uid_t someoneElse = 1001;
    struct Case {
        const char* what;
        mode_t folderMode;
        uid_t linkOwner;
        bool planted;
    };
    const Case cases[] = {
        {"someone else's link in a sticky folder anyone may write", 01777, someoneElse, true},
        {"the user's own link there", 01777, user, false},
        {"the folder owner's link there", 01777, folderOwner, false},
        {"someone else's link in a folder anyone may write, not sticky", 0777, someoneElse, false},
        {"someone else's link in a sticky folder only its group may write", 01775, someoneElse,
         false},
        {"someone else's link in the user's own folder", 0755, someoneElse, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        struct stat folder {};
        folder.st_mode = S_IFDIR | c.folderMode;
        folder.st_uid = folderOwner;
        struct stat link {};
        link.st_mode = S_IFLNK | 0777;
        link.st_uid = c.linkOwner;
        EXPECT_EQ(plantedLink(folder, link, user), c.planted);
    }
}

// The same rule on real files, in a folder where a second account has planted links and files
// (scripts/test.sh makes it as root, and runs the tests as an ordinary user): a planted link is
// refused, be it to the user's file or to a name with nothing there, and nothing is written; a
// link of the user's own is followed; another user's file that this user may write is written in
// place, keeping its owner and mode, and one this user may not write is refused; what a killed
// save of the other user left is not touched.
class SharedFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* folder = std::getenv("QUORVEL_SECOND_USER_FOLDER");
        if (folder == nullptr || ::geteuid() == 0) {
            GTEST_SKIP() << "needs the folder a second user filled (QUORVEL_SECOND_USER_FOLDER, "
                            "made by scripts/test.sh as root), and an ordinary user";
        }
        shared_ = folder;
        const struct stat info = statOf(shared_);
        ASSERT_EQ(info.st_mode & 07777, 01777U) << "not a sticky folder anyone may write";
        ASSERT_NE(statOf(at("planted.csv")).st_uid, ::geteuid()) << "not another user's link";
    }
    std::string at(const std::string& name) const { return shared_ + '/' + name; }

    std::string shared_;
};

TEST_F(SharedFolder, aLinkPlantedByAnotherUserIsRefusedAndNothingIsWritten) {
    // The planted links point into this user's home.
    const std::string victim = fs::read_symlink(at("planted.csv"));
    testing::writeBytes(victim, "private");
    ASSERT_EQ(::chmod(victim.c_str(), 0600), 0);
    const std::string notYetMade = fs::read_symlink(at("planted-dangling.csv"));
    fs::remove(notYetMade);

    for (const char* name : {"planted.csv", "planted-dangling.csv"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(createErrorOf(at(name)), "Cannot create file " + at(name));
        EXPECT_TRUE(fs::is_symlink(at(name)));
    }
    EXPECT_EQ(testing::readBytes(victim), "private");
    EXPECT_EQ(statOf(victim).st_mode & 07777, 0600U);
    EXPECT_FALSE(fs::exists(notYetMade));
}

TEST_F(SharedFolder, aLinkOfTheUsersOwnThereIsFollowed) {
    testing::TempDir mine;
    const std::string target = mine.file("mine.csv");
    const std::string link = at("own-link-" + std::to_string(::getpid()) + ".csv");
    fs::create_symlink(target, link);
    EXPECT_EQ(createErrorOf(link), "(nothing was raised)");
    EXPECT_EQ(testing::readBytes(target), "new");
    fs::remove(link);
}

TEST_F(SharedFolder, anotherUsersFileIsWrittenInPlaceWhereThisUserMayWriteIt) {
    const struct stat before = statOf(at("theirs-writable.csv"));
    EXPECT_EQ(createErrorOf(at("theirs-writable.csv")), "(nothing was raised)");
    EXPECT_EQ(testing::readBytes(at("theirs-writable.csv")), "new");
    const struct stat after = statOf(at("theirs-writable.csv"));
    EXPECT_EQ(after.st_ino, before.st_ino) << "replaced, not written in place";
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_mode, before.st_mode);

    EXPECT_EQ(createErrorOf(at("theirs-readonly.csv")),
              "Cannot create file " + at("theirs-readonly.csv"));
    EXPECT_EQ(testing::readBytes(at("theirs-readonly.csv")), "theirs");
}

TEST_F(SharedFolder, anotherUsersLeftoverIsKept) {
    const std::string name = "mine-" + std::to_string(::getpid()) + ".csv";
    EXPECT_EQ(createErrorOf(at(name)), "(nothing was raised)");
    EXPECT_TRUE(fs::exists(at(".quorvel-Other1")));
    fs::remove(at(name));
}

}  // namespace
}  // namespace quorvel
