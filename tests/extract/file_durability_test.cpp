// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A save must survive a power loss: the new content reaches the disk before the rename, and the
// rename before the save reports success. This program is linked with fsync and rename wrapped
// (-Wl,--wrap), so every call is seen on its way to the C library and can be made to fail.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "exceptions.h"
#include "file_io.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {

struct Call {
    std::string name;
    std::string path;
    std::string to;  // where a rename goes
    bool operator==(const Call&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const Call& call) {
        out << call.name << ' ' << call.path;
        return call.to.empty() ? out : out << " -> " << call.to;
    }
};

enum class Fail { nothing, fileSync, folderSync };

struct Watch {
    bool on = false;
    std::vector<Call> calls;
    Fail fail = Fail::nothing;
    int error = 0;
};
Watch watch;

// Records the calls for as long as it lives.
class Watching {
  public:
    explicit Watching(Fail fail = Fail::nothing, int error = 0) {
        watch = Watch{true, {}, fail, error};
    }
    ~Watching() { watch.on = false; }
    Watching(const Watching&) = delete;
    Watching& operator=(const Watching&) = delete;
    static const std::vector<Call>& calls() { return watch.calls; }
};

std::string pathOf(int fd) {
    char target[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target);
    return length < 0 ? "(fd " + std::to_string(fd) + ")"
                      : std::string(target, static_cast<std::size_t>(length));
}

std::string canonical(const char* path) {
    std::error_code ignored;
    return fs::weakly_canonical(path, ignored).string();
}

}  // namespace

extern "C" {

int __real_fsync(int fd);
int __real_rename(const char* from, const char* to);

int __wrap_fsync(int fd) {
    if (watch.on) {
        watch.calls.push_back({"fsync", pathOf(fd), ""});
        struct stat info {};
        const bool folder = ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
        if ((watch.fail == Fail::fileSync && !folder) ||
            (watch.fail == Fail::folderSync && folder)) {
            errno = watch.error;
            return -1;
        }
    }
    return __real_fsync(fd);
}

int __wrap_rename(const char* from, const char* to) {
    if (watch.on) {
        watch.calls.push_back({"rename", canonical(from), canonical(to)});
    }
    return __real_rename(from, to);
}

}  // extern "C"

namespace quorvel {
namespace {

using testing::entriesOf;
using testing::TempDir;

TEST(SaveDurability, theFileIsSyncedBeforeTheRenameAndItsFolderAfter) {
    struct Case {
        const char* what;
        bool exists;
        bool throughLink;  // by the name of a link in another folder than the file's
    };
    const Case cases[] = {
        {"existing file", true, false},
        {"new file", false, false},
        {"file behind a link", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const fs::path folder = fs::canonical(dir.path()) / "real";
        fs::create_directory(folder);
        fs::create_directory(dir.path() / "links");
        const std::string file = (folder / "doc.csv").string();
        if (c.exists) {
            testing::writeBytes(file, "old");
        }
        std::string path = file;
        if (c.throughLink) {
            path = (dir.path() / "links" / "doc.csv").string();
            fs::create_symlink(file, path);
        }

        std::vector<Call> calls;
        {
            Watching watching;
            writeFileReplacing(path, "new");
            calls = Watching::calls();
        }

        const auto rename = std::find_if(calls.begin(), calls.end(),
                                         [](const Call& call) { return call.name == "rename"; });
        ASSERT_NE(rename, calls.end()) << ::testing::PrintToString(calls);
        const std::string temporary = rename->path;
        EXPECT_EQ(fs::path(temporary).parent_path(), folder);
        EXPECT_EQ(calls, (std::vector<Call>{{"fsync", temporary, ""},
                                            {"rename", temporary, file},
                                            {"fsync", folder.string(), ""}}));
        EXPECT_EQ(testing::readBytes(file), "new");
    }
}

// The folder sync may be refused by a file system that cannot sync folders; anything else
// means the save may not be on the disk and is reported.
TEST(SaveDurability, aFailedSyncIsAFailedSave) {
    struct Case {
        const char* what;
        Fail fail;
        int error;
        std::optional<std::string> reason;  // none: saved
        const char* content;
    };
    const Case cases[] = {
        {"file sync fails", Fail::fileSync, EIO, "Input/output error", "old"},
        {"folder sync fails", Fail::folderSync, EIO, "Input/output error", "new"},
        {"folder cannot be synced", Fail::folderSync, EINVAL, std::nullopt, "new"},
        {"folder on a file system without sync", Fail::folderSync, EROFS, std::nullopt, "new"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir.file("doc.csv");
        testing::writeBytes(path, "old");

        std::string message = "(nothing was raised)";
        {
            Watching watching(c.fail, c.error);
            try {
                writeFileReplacing(path, "new");
            } catch (const Exception& error) {
                message = error.what();
            }
        }

        EXPECT_EQ(message, c.reason ? "Cannot write file " + path + ": " + *c.reason
                                    : "(nothing was raised)");
        EXPECT_EQ(testing::readBytes(path), c.content);
        EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"doc.csv"});
    }
}

// Written over itself, a regular file is synced; a device has nothing to sync and is not asked.
TEST(SaveDurability, writingInPlaceSyncsARegularFileOnly) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root can create a file in any folder, so nothing is written in place; "
                        "run as an ordinary user";
    }
    TempDir dir;
    const fs::path folder = fs::canonical(dir.path()) / "locked";
    fs::create_directory(folder);
    const std::string file = (folder / "doc.csv").string();
    testing::writeBytes(file, "old");
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);

    struct Case {
        std::string path;
        std::vector<Call> calls;
    };
    const Case cases[] = {
        {file, {{"fsync", file, ""}}},
        {"/dev/null", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Watching watching;
        writeFileReplacing(c.path, "new");
        EXPECT_EQ(Watching::calls(), c.calls);
    }
    EXPECT_EQ(testing::readBytes(file), "new");
}

}  // namespace
}  // namespace quorvel
