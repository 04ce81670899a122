// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "file_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "exceptions.h"
#include "file_size_limit.h"
#include "raised_message.h"
#include "stop_request.h"
#include "temp_dir.h"

namespace quorvel {
namespace {

using testing::entriesOf;
using testing::messageOf;
using testing::TempDir;
namespace fs = std::filesystem;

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

// A big text is written in blocks, and the progress is told after each: it rises to the whole.
TEST(WriteFileReplacing, progressIsToldAsTheBlocksAreWritten) {
    TempDir dir;
    const std::string path = dir.file("links.csv");
    const std::string text(std::size_t{20} << 20, 'x');
    std::vector<std::size_t> told;
    writeFileReplacing(path, text, [&](std::size_t written, std::size_t total) {
        EXPECT_EQ(total, text.size());
        told.push_back(written);
    });
    ASSERT_GE(told.size(), 3u);
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    EXPECT_LT(told.front(), text.size());
    EXPECT_EQ(told.back(), text.size());
    EXPECT_TRUE(testing::readBytes(path) == text);
}

// Pieces of a text as a view makes them: three of 6 MB, counted from 0 up, so that a piece out
// of place or written twice shows in the file.
ViewBytes textInPieces(std::size_t pieces, std::size_t failAt = SIZE_MAX) {
    constexpr std::size_t kPiece = std::size_t{6} << 20;
    auto made = std::make_shared<std::size_t>(0);
    return ViewBytes::inPieces(pieces * kPiece, [made, pieces, failAt] {
        if (*made == failAt) {
            throw Exception("the view changed");
        }
        if (*made == pieces) {
            return std::string();
        }
        return std::string(kPiece, static_cast<char>('a' + (*made)++));
    });
}

// A text in pieces is written as they come, the progress counted over all of them; one that
// fails part way leaves the old file as it was, and nothing beside it.
TEST(WriteFileReplacing, aTextInPiecesIsWrittenWholeOrNotAtAll) {
    TempDir dir;
    const std::string path = dir.file("urlsave.txt");
    std::vector<std::size_t> told;
    writeFileReplacing(path, textInPieces(3), [&](std::size_t written, std::size_t total) {
        EXPECT_EQ(total, std::size_t{18} << 20);
        told.push_back(written);
    });
    const std::string expected = std::string(std::size_t{6} << 20, 'a') +
                                 std::string(std::size_t{6} << 20, 'b') +
                                 std::string(std::size_t{6} << 20, 'c');
    EXPECT_TRUE(testing::readBytes(path) == expected);
    ASSERT_GE(told.size(), 3u);
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    EXPECT_EQ(told.back(), expected.size());

    EXPECT_EQ(messageOf<Exception>([&] { writeFileReplacing(path, textInPieces(3, 2)); }),
              "the view changed");
    EXPECT_TRUE(testing::readBytes(path) == expected);
    EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"urlsave.txt"});

    // Gathered whole where a whole text is asked for; a second reading of pieces is refused.
    const ViewBytes text = textInPieces(2);
    EXPECT_EQ(text.size(), std::size_t{12} << 20);
    EXPECT_EQ(text.get().substr((std::size_t{6} << 20) - 1, 2), "ab");
    writeFileReplacing(path, text);
    EXPECT_EQ(fs::file_size(path), std::size_t{12} << 20);
    const ViewBytes once = textInPieces(1);
    once.forEachPiece([](std::string_view) {});
    EXPECT_THROW(once.forEachPiece([](std::string_view) {}), std::logic_error);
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

    std::string message;
    {
        // The write fails part way, as on a full disk.
        const testing::FileSizeLimit limit(1000);
        message = messageOf<Exception>([&] { writeFileReplacing(path, std::string(5000, 'n')); });
    }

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

// The rename needs only the folder writable, so the file's own permissions must decide; a folder
// nothing can be created in still lets a writable file be saved, over itself.
TEST(WriteFileReplacing, permissionsDecideWhetherAndHowTheFileIsSaved) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root writes whatever the permissions say; run as an ordinary user";
    }
    using fs::perms;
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
        fs::permissions(folder, c.folder);

        const std::string message = messageOf<Exception>([&] { writeFileReplacing(path, "new"); });

        if (c.saved) {
            EXPECT_EQ(message, "(nothing was raised)");
            EXPECT_EQ(testing::readBytes(file), "new");
        } else {
            EXPECT_EQ(message, "Cannot create file " + path);
            if (c.file) {
                EXPECT_EQ(testing::readBytes(file), "old");
            }
        }
        if (c.file) {
            EXPECT_EQ(fs::status(file).permissions(), *c.file);
        }
        EXPECT_EQ(entriesOf(folder),
                  c.file ? std::vector<std::string>{"doc.csv"} : std::vector<std::string>{});
    }
}

// Reads a FIFO until its writer is done, whenever that writer opens it; or, with stopAfter set,
// leaves after that many bytes, as a reader that goes away.
class FifoReader {
  public:
    explicit FifoReader(const std::string& path, std::size_t stopAfter = 0)
        // Open before the save, so the save finds a reader; reads wait once the writer is there.
        : fd_(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {
        ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
        thread_ = std::thread([this, stopAfter] {
            char buffer[65536];
            while (true) {
                const ssize_t n = ::read(fd_, buffer, sizeof buffer);
                if (n > 0) {
                    got_.append(buffer, static_cast<std::size_t>(n));
                    if (stopAfter != 0 && got_.size() >= stopAfter) {
                        break;
                    }
                } else if (n == 0 && writerDone_) {
                    break;
                } else {
                    // No writer yet (or any more): a pipe without one reads as at its end.
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            }
            ::close(fd_);
        });
    }
    FifoReader(const FifoReader&) = delete;
    FifoReader& operator=(const FifoReader&) = delete;
    ~FifoReader() { finish(); }
    const std::string& finish() {
        writerDone_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
        return got_;
    }

  private:
    int fd_;
    std::string got_;
    std::atomic<bool> writerDone_ = false;
    std::thread thread_;
};

// A folder path of exactly the given length, made of long names.
fs::path folderOfLength(const fs::path& base, std::size_t length) {
    std::string path = base.string();
    while (path.size() < length) {
        const std::size_t room = length - path.size() - 1;  // after the slash
        // Each name at most 200 letters, and never a last one too short to be a name.
        std::size_t name = std::min<std::size_t>(room, 200);
        if (room > 200 && room - 200 < 2) {
            name = 150;
        }
        path += '/' + std::string(name, 'd');
    }
    fs::create_directories(path);
    return path;
}

// Each kind of target a user may name, and what saving to it gives; in a folder of a short path,
// and again in one whose path is longer than the system takes in one go (PATH_MAX), which must
// behave the same. The bytes are more than a pipe holds, so a reader on a FIFO must be waited
// for. The test's files are made by name in the folder, its current directory.
TEST(WriteFileReplacing, everyKindOfTargetGetsTheBytesOrAClearError) {
    std::string bytes;
    for (int line = 0; bytes.size() < (1u << 20); ++line) {
        bytes += "http://example.org/" + std::to_string(line) + " , link\r\n";
    }
    enum class Gives { saved, createError, writeError };
    struct Target {
        std::string file;               // where the bytes must land, by its name in the folder
        std::vector<std::string> left;  // what the folder must hold afterwards
        std::unique_ptr<FifoReader> reader = nullptr;
        std::string path = "links.csv";  // what the user names, in the folder
    };
    struct Case {
        const char* what;
        std::function<Target()> make;
        Gives gives;
        const char* reason;  // of a write error
    };
    const Case cases[] = {
        {"regular file",
         [] {
             testing::writeBytes("links.csv", "old");
             return Target{"links.csv", {"links.csv"}};
         },
         Gives::saved, ""},
        {"new file",
         [] {
             return Target{"links.csv", {"links.csv"}};
         },
         Gives::saved, ""},
        {"dangling link: the file it names is made",
         [] {
             fs::create_symlink("target.csv", "links.csv");
             return Target{"target.csv", {"links.csv", "target.csv"}};
         },
         Gives::saved, ""},
        {"dangling link into another folder, through a second link",
         [] {
             fs::create_directory("real");
             fs::create_symlink("real/target.csv", "middle.csv");
             fs::create_symlink("middle.csv", "links.csv");
             return Target{"real/target.csv", {"links.csv", "middle.csv", "real"}};
         },
         Gives::saved, ""},
        {"link to a file in another folder",
         [] {
             fs::create_directory("real");
             testing::writeBytes("real/target.csv", "old");
             fs::create_symlink("real/target.csv", "links.csv");
             return Target{"real/target.csv", {"links.csv", "real"}};
         },
         Gives::saved, ""},
        {"link into a folder that does not exist",
         [] {
             fs::create_symlink("missing/target.csv", "links.csv");
             return Target{"", {"links.csv"}};
         },
         Gives::createError, ""},
        {"link that points at itself",
         [] {
             fs::create_symlink("links.csv", "links.csv");
             return Target{"", {"links.csv"}};
         },
         Gives::createError, ""},
        {"folder",
         [] {
             fs::create_directory("links.csv");
             return Target{"", {"links.csv"}};
         },
         Gives::createError, ""},
        {"name ending in a slash",
         [] {
             return Target{"", {}, nullptr, "links.csv/"};
         },
         Gives::createError, ""},
        {"FIFO with a reader",
         [] {
             EXPECT_EQ(::mkfifo("links.csv", 0600), 0);
             return Target{"links.csv", {"links.csv"}, std::make_unique<FifoReader>("links.csv")};
         },
         Gives::saved, ""},
        {"FIFO with no reader",
         [] {
             EXPECT_EQ(::mkfifo("links.csv", 0600), 0);
             return Target{"", {"links.csv"}};
         },
         Gives::createError, ""},
        {"FIFO whose reader goes away",
         [] {
             EXPECT_EQ(::mkfifo("links.csv", 0600), 0);
             return Target{"", {"links.csv"}, std::make_unique<FifoReader>("links.csv", 1)};
         },
         Gives::writeError, "Broken pipe"},
    };
    for (const std::size_t length : {std::size_t{0}, std::size_t{PATH_MAX + 200}}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (length > 0 ? ", past PATH_MAX" : ""));
            TempDir dir;
            const fs::path base = fs::canonical(dir.path());
            const testing::DeepFolderEntered folder(base, length);
            Target target = c.make();
            const std::string path = folder.path() + '/' + target.path;
            ASSERT_EQ(path.size() > PATH_MAX, length > 0);

            const std::string message =
                messageOf<Exception>([&] { writeFileReplacing(path, bytes); });

            switch (c.gives) {
                case Gives::saved:
                    EXPECT_EQ(message, "(nothing was raised)");
                    if (target.reader) {
                        EXPECT_TRUE(target.reader->finish() == bytes) << "the reader got only part";
                    } else {
                        EXPECT_TRUE(fs::exists(target.file) &&
                                    testing::readBytes(target.file) == bytes)
                            << target.file << " does not hold the bytes";
                    }
                    break;
                case Gives::createError:
                    EXPECT_EQ(message, "Cannot create file " + path);
                    break;
                case Gives::writeError:
                    EXPECT_EQ(message, "Cannot write file " + path + ": " + c.reason);
                    break;
            }
            EXPECT_EQ(entriesOf("."), target.left);
            // A link named by the user stays a link.
            if (target.file != target.path && !target.file.empty()) {
                EXPECT_TRUE(fs::is_symlink(target.path));
            }
        }
    }
}

// A path of 4,090 characters, just short of PATH_MAX: a temporary's name must not make it longer.
TEST(WriteFileReplacing, aPathJustShortOfTheLimitIsSaved) {
    TempDir dir;
    const fs::path folder = folderOfLength(dir.path(), 4090 - std::string("/links.csv").size());
    const std::string path = (folder / "links.csv").string();
    ASSERT_EQ(path.size(), 4090u);
    for (const char* content : {"new", "newer"}) {
        writeFileReplacing(path, content);
        EXPECT_EQ(testing::readBytes(path), content);
        EXPECT_EQ(entriesOf(folder), std::vector<std::string>{"links.csv"});
    }
}

// A save killed part way (a crash, kill -9, a power loss) leaves the folder as it was: the new
// content has no name until it is complete.
// A FIFO whose reader keeps it open and reads nothing, as a program that stopped reading: the
// write waits, a cancel ends it, and the error says how much went to the reader.
TEST(WriteFileReplacing, aCancelEndsAWriteToAPipeThatTakesNothingAndSaysHowMuchWent) {
    const TempDir dir;
    const std::string path = dir.file("out.csv");
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    const std::string bytes(std::size_t{4} << 20, 'x');  // far more than a pipe holds
    std::size_t written = 0;
    std::string said;
    try {
        writeFileReplacing(path, bytes, [&](std::size_t done, std::size_t) {
            // Told the same count again: the writing is stuck, and the user cancels.
            if (done > 0 && done == written) {
                throw CommandCancelled();
            }
            written = done;
        });
    } catch (const PartlyWritten& stopped) {
        said = stopped.what();
    }
    EXPECT_EQ(said, "Save cancelled: " + std::to_string(written) + " of " +
                        std::to_string(bytes.size()) + " bytes had been written to " + path +
                        ", which cannot be taken back");
    EXPECT_GT(written, 0U);
    EXPECT_LT(written, bytes.size());
    // The reader has exactly what the message says.
    std::string got;
    char buffer[65536];
    ssize_t n = 0;
    while ((n = ::read(reader, buffer, sizeof buffer)) > 0) {
        got.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(reader);
    EXPECT_EQ(got.size(), written);
}

TEST(WriteFileReplacing, aSaveKilledPartWayLeavesTheFolderAsItWas) {
    const std::string bytes(256u << 20, 'x');
    for (const bool exists : {true, false}) {
        SCOPED_TRACE(exists ? "over an existing file" : "a new file");
        TempDir dir;
        const fs::path folder = fs::canonical(dir.path());
        const std::string path = (folder / "links.csv").string();
        if (exists) {
            testing::writeBytes(path, "old");
        }
        const std::vector<std::string> before = entriesOf(folder);

        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            writeFileReplacing(path, bytes);
            ::_exit(0);
        }
        // The child is killed as soon as it holds a file in the folder, whatever its name.
        const std::string fds = "/proc/" + std::to_string(child) + "/fd";
        bool writing = false;
        for (int attempt = 0; attempt < 1000000 && !writing; ++attempt) {
            std::error_code error;
            for (const auto& entry : fs::directory_iterator(fds, error)) {
                std::error_code ignored;
                const fs::path file = fs::read_symlink(entry.path(), ignored);
                writing = writing || file.parent_path() == folder;
            }
        }
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(writing) << "the child was not seen writing";
        ASSERT_TRUE(WIFSIGNALED(status)) << "the save ended before it could be killed";

        EXPECT_EQ(entriesOf(folder), before);
        if (exists) {
            EXPECT_EQ(testing::readBytes(path), "old");
        }
    }
}

// What a save killed part way left (where the file system has no unnamed files): the next save in
// that folder removes it, and nothing else: not a file a save still writes (it holds a lock on
// it), not another name, not a link or a folder.
TEST(WriteFileReplacing, theNextSaveRemovesWhatAKilledSaveLeftAndNothingElse) {
    TempDir dir;
    const fs::path& folder = dir.path();
    testing::writeBytes(dir.file(".quorvel-Ab12Cd"), "left by a killed save");
    testing::writeBytes(dir.file(".quorvel-Xy34Zw"), "being written by a save");
    const int held = ::open(dir.file(".quorvel-Xy34Zw").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    testing::writeBytes(dir.file(".quorvel-Ab12Cd7"), "not a name of a save's");
    testing::writeBytes(dir.file(".quorvel-Ab-2Cd"), "not a name of a save's");
    fs::create_symlink("elsewhere", folder / ".quorvel-Ln12Ln");
    fs::create_directory(folder / ".quorvel-Dr12Dr");

    writeFileReplacing(dir.file("links.csv"), "new");
    ::close(held);

    EXPECT_EQ(entriesOf(folder),
              (std::vector<std::string>{".quorvel-Ab-2Cd", ".quorvel-Ab12Cd7", ".quorvel-Dr12Dr",
                                        ".quorvel-Ln12Ln", ".quorvel-Xy34Zw", "links.csv"}));
    EXPECT_EQ(testing::readBytes(dir.file(".quorvel-Xy34Zw")), "being written by a save");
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
        std::vector<gid_t> groups(static_cast<std::size_t>(::getgroups(0, nullptr)));
        groups.resize(
            static_cast<std::size_t>(::getgroups(static_cast<int>(groups.size()), groups.data())));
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
    ASSERT_EQ(::chmod(path.c_str(), 02750), 0);

    writeFileReplacing(path, "new");

    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, owner);
    EXPECT_EQ(info.st_gid, group);
    EXPECT_EQ(info.st_mode & 07777, 02750u);
    EXPECT_EQ(testing::readBytes(path), "new");
}

}  // namespace
}  // namespace quorvel
