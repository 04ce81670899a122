// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "save_target.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "exceptions.h"
#include "file_io.h"
#include "raised_message.h"
#include "save_target_check.h"
#include "temp_dir.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;
using testing::CurrentDirectory;
using testing::DeepFolderEntered;
using testing::entriesOf;
using testing::messageOf;
using testing::TempDir;

// A path longer than the system takes is walked a name at a time; wherever the PATH_MAX mark
// falls in a run of slashes or "." parts, the rest of the path stays inside the folder before it.
// The rest here is the path of a real folder elsewhere, so a piece read from the root would save
// there.
TEST(FindSaveTarget, aLongPathNeverLeavesItsFolderAtARunOfSlashes) {
    const TempDir dir;
    const fs::path base = fs::canonical(dir.path());
    const fs::path decoy = base / "decoy";
    fs::create_directory(decoy);
    const std::string decoyInside = decoy.string().substr(1);  // the same names, made relative
    for (const char* run : {"//", "///", "/./", "/.//", "//./", "/././/", "/./././"}) {
        for (std::size_t length = PATH_MAX - 12; length <= PATH_MAX + 4; ++length) {
            SCOPED_TRACE("folder of " + std::to_string(length) + " bytes, then \"" + run + "\"");
            fs::remove_all(base / "d");
            fs::create_directory(base / "d");
            const DeepFolderEntered folder(base / "d", length);
            ASSERT_EQ(folder.path().size(), length);
            fs::create_directories(decoyInside);
            const std::string path = folder.path() + run + decoyInside + "/saved.csv";

            writeFileReplacing(path, "bytes");

            EXPECT_EQ(testing::readBytes(decoyInside + "/saved.csv"), "bytes");
            EXPECT_TRUE(entriesOf(decoy).empty()) << "saved outside the long folder";
        }
    }
}

// The system follows at most 40 links in one path, wherever they are: a save goes where its
// open(2) would, or fails as it would. Chains k0 -> k1 -> ... end at a file, or at a name with
// nothing there; "d" -> "." is a link in the folder part, each time it is named.
TEST(FindSaveTarget, linksAreCountedOverTheWholePathAsTheSystemCountsThem) {
    struct Case {
        int folderLinks;         // "d/" this many times before the chain's first name
        int chainLinks;          // links in the chain
        bool throughFolderLink;  // each link of the chain names the next through "d/"
        bool endsAtAFile;
        bool reaches;  // what the system says
    };
    const Case cases[] = {
        {0, 40, false, true, true},  {0, 41, false, true, false},  {1, 39, false, true, true},
        {1, 40, false, true, false}, {1, 40, false, false, false}, {3, 37, false, false, true},
        {3, 38, false, true, false}, {0, 20, true, true, true},    {0, 21, true, false, false},
        {2, 19, true, true, true},   {2, 20, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.folderLinks) + " folder links, a chain of " +
                     std::to_string(c.chainLinks) + (c.throughFolderLink ? " through d" : ""));
        const TempDir dir;
        const CurrentDirectory inside(dir.path());
        fs::create_directory_symlink(".", "d");
        for (int link = 0; link < c.chainLinks; ++link) {
            const std::string next = "k" + std::to_string(link + 1);
            fs::create_symlink(c.throughFolderLink ? "d/" + next : next,
                               "k" + std::to_string(link));
        }
        const std::string last = "k" + std::to_string(c.chainLinks);
        if (c.endsAtAFile) {
            testing::writeBytes(last, "old");
        }
        std::string path = dir.path().string();
        for (int link = 0; link < c.folderLinks; ++link) {
            path += "/d";
        }
        path += "/k0";

        EXPECT_EQ(testing::whereSaveAndOpenDiffer(path), "");
        // The system has made the last name where it reached it; a save must do as it did.
        const std::string message = messageOf<Exception>([&] { writeFileReplacing(path, "new"); });
        if (c.reaches) {
            EXPECT_EQ(message, "(nothing was raised)");
            EXPECT_EQ(testing::readBytes(last), "new");
        } else {
            EXPECT_EQ(message, "Cannot create file " + path);
            EXPECT_EQ(fs::exists(last), c.endsAtAFile);
            if (c.endsAtAFile) {
                EXPECT_EQ(testing::readBytes(last), "old");
            }
        }
    }
}

// The folder part's links: relative, absolute, through other links, dangling, to a file, in a
// cycle; each path's save goes where the system's open goes.
TEST(FindSaveTarget, aFolderPartThroughLinksGoesWhereTheSystemGoes) {
    const TempDir dir;
    const std::string base = fs::canonical(dir.path()).string();
    const CurrentDirectory inside(base);
    fs::create_directories("real/inner");
    testing::writeBytes("real/inner/file.csv", "old");
    testing::writeBytes("plain.csv", "old");
    fs::create_directory_symlink("real", "rel");
    fs::create_directory_symlink(base + "/real", "abs");
    fs::create_directory_symlink("rel/inner", "twice");
    fs::create_directory_symlink("abs/../real/inner", "up");
    fs::create_directory_symlink("missing", "dangling");
    fs::create_symlink("plain.csv", "tofile");
    fs::create_directory_symlink("loop2", "loop1");
    fs::create_directory_symlink("loop1", "loop2");
    fs::create_symlink("twice/new.csv", "leadsin");
    for (const char* name :
         {"rel/inner/file.csv", "abs/inner/file.csv", "twice/file.csv", "up/file.csv",
          "twice/../inner/new.csv", "rel//inner/./new.csv", "dangling/new.csv", "tofile/new.csv",
          "loop1/new.csv", "leadsin", "abs/inner/", "rel/inner/.", "abs/inner/..", "rel"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(testing::whereSaveAndOpenDiffer(base + '/' + name), "");
        EXPECT_EQ(testing::whereSaveAndOpenDiffer(name), "");
    }
}

}  // namespace
}  // namespace quorvel
