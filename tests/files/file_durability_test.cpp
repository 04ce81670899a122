// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A save must survive a power loss: the new content reaches the disk before it takes the file's
// name, and the name before the save reports success. This program is linked with fsync, linkat,
// renameat and openat wrapped (-Wl,--wrap), so every call is seen on its way to the C library and
// can be made to fail, and a file system without unnamed files (O_TMPFILE) can be played.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "exceptions.h"
#include "file_io.h"
#include "raised_message.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {

struct Call {
    std::string name;
    std::string path;
    std::string to;  // where a link or a rename goes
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
    bool noUnnamedFiles = false;
};
Watch watch;

// Records the calls for as long as it lives.
class Watching {
  public:
    explicit Watching(Fail fail = Fail::nothing, int error = 0, bool noUnnamedFiles = false) {
        watch = Watch{true, {}, fail, error, noUnnamedFiles};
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

// A name relative to a folder's descriptor, as a whole path; an unnamed file linked through
// /proc by the path of its descriptor.
std::string pathAt(int folder, const char* name) {
    const std::string proc = "/proc/self/fd/";
    if (std::string(name).starts_with(proc)) {
        return pathOf(std::stoi(name + proc.size()));
    }
    if (name[0] == '/' || folder == AT_FDCWD) {
        std::error_code ignored;
        return fs::weakly_canonical(name, ignored).string();
    }
    return pathOf(folder) + '/' + name;
}

}  // namespace

extern "C" {

int __real_fsync(int fd);
int __real_linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags);
int __real_renameat(int fromFolder, const char* from, int toFolder, const char* to);
int __real_openat(int folder, const char* path, int flags, ...);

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

int __wrap_linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) {
    if (watch.on) {
        watch.calls.push_back({"link", pathAt(fromFolder, from), pathAt(toFolder, to)});
    }
    return __real_linkat(fromFolder, from, toFolder, to, flags);
}

int __wrap_renameat(int fromFolder, const char* from, int toFolder, const char* to) {
    if (watch.on) {
        watch.calls.push_back({"rename", pathAt(fromFolder, from), pathAt(toFolder, to)});
    }
    return __real_renameat(fromFolder, from, toFolder, to);
}

int __wrap_openat(int folder, const char* path, int flags, ...) {
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list rest;
        va_start(rest, flags);
        mode = va_arg(rest, mode_t);
        va_end(rest);
    }
    if (watch.on && watch.noUnnamedFiles && (flags & O_TMPFILE) == O_TMPFILE) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return __real_openat(folder, path, flags, mode);
}

}  // extern "C"

namespace quorvel {
namespace {

using testing::entriesOf;
using testing::TempDir;

// Unnamed, the new file is linked to its name once synced: straight to a new name, or to a hidden
// one renamed over an existing file. Without unnamed files, a hidden named file is renamed.
TEST(SaveDurability, theFileIsSyncedBeforeItTakesItsNameAndItsFolderAfter) {
    struct Case {
        const char* what;
        bool exists;
        bool throughLink;  // by the name of a link in another folder than the file's
        bool unnamed;      // the file system has unnamed files
    };
    const Case cases[] = {
        {"existing file", true, false, true},
        {"new file", false, false, true},
        {"file behind a link", true, true, true},
        {"existing file, no unnamed files", true, false, false},
        {"new file, no unnamed files", false, false, false},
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
            Watching watching(Fail::nothing, 0, !c.unnamed);
            writeFileReplacing(path, "new");
            calls = Watching::calls();
        }

        ASSERT_FALSE(calls.empty());
        const std::string temporary = calls.front().path;
        EXPECT_EQ(fs::path(temporary).parent_path(), folder);
        std::vector<Call> expected{{"fsync", temporary, ""}};
        if (c.unnamed && !c.exists) {
            expected.push_back({"link", temporary, file});
        } else if (c.unnamed) {
            const auto link = std::find_if(calls.begin(), calls.end(),
                                           [](const Call& call) { return call.name == "link"; });
            ASSERT_NE(link, calls.end()) << ::testing::PrintToString(calls);
            EXPECT_EQ(fs::path(link->to).parent_path(), folder);
            EXPECT_TRUE(fs::path(link->to).filename().string().starts_with(".quorvel-"));
            expected.push_back({"link", temporary, link->to});
            expected.push_back({"rename", link->to, file});
        } else {
            EXPECT_TRUE(fs::path(temporary).filename().string().starts_with(".quorvel-"));
            expected.push_back({"rename", temporary, file});
        }
        expected.push_back({"fsync", folder.string(), ""});
        EXPECT_EQ(calls, expected);
        EXPECT_EQ(testing::readBytes(file), "new");
        EXPECT_EQ(entriesOf(folder), std::vector<std::string>{"doc.csv"});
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

        const std::string message = testing::messageOf<Exception>([&] {
            Watching watching(c.fail, c.error);
            writeFileReplacing(path, "new");
        });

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
