// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "file_io.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <system_error>
#include <thread>

#include "exceptions.h"
#include "file_descriptor.h"
#include "hidden_temporary.h"
#include "save_target.h"
#include "stop_request.h"

namespace quorvel {
namespace {

std::string writeFailure(const std::string& path, int error) {
    return "Cannot write file " + path + ": " + std::strerror(error);
}

// The bytes handed to one write: few enough for the progress to move, many enough to cost no
// more than one big write.
constexpr std::size_t kWriteBlockBytes = std::size_t{8} << 20;

// How long a write that a pipe or device does not take waits between two stop points.
constexpr int kBlockedWriteCheckMs = 50;

// How a file's blocks go to the disk while it is written.
enum class Writeback {
    // Left to the system, as for a pipe or a device.
    Deferred,
    // Each block's writing to the disk started as soon as it is written, and the one before it
    // waited for: the sync that ends the save then has little left to do, so it is short, and so
    // is the wait for a cancel that comes during it.
    Streamed,
};

// Writes a text's pieces one after the other, telling progress after each block (what progress
// throws ends the writing).
class BlockWriter {
  public:
    BlockWriter(int fd, std::size_t total, const WriteProgress& progress, Writeback writeback)
        : fd_(fd), total_(total), progress_(progress), writeback_(writeback) {}

    // Returns 0 or the errno of the failure.
    int write(std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t written =
                ::write(fd_, bytes.data(), std::min(bytes.size(), kWriteBlockBytes));
            if (written < 0) {
                if (errno == EINTR) {
                    continue;
                }
                if (errno == EAGAIN || errno == EWOULDBLOCK) {
                    // A pipe or device that takes nothing for now: waited for in short steps,
                    // each a stop point, so that a reader that stopped reading cannot hold a
                    // cancel up.
                    pollfd writable{fd_, POLLOUT, 0};
                    ::poll(&writable, 1, kBlockedWriteCheckMs);
                    tell();
                    continue;
                }
                return errno;
            }
            bytes.remove_prefix(static_cast<std::size_t>(written));
            done_ += static_cast<std::size_t>(written);
            if (writeback_ == Writeback::Streamed && done_ - blockStart_ >= kWriteBlockBytes) {
                streamBlock();
            }
            tell();
        }
        return 0;
    }

  private:
    void tell() const {
        if (progress_) {
            progress_(done_, std::max(total_, done_));
        }
    }

    void streamBlock() {
        // Only a hint: a file system that does not take it is synced whole at the end.
        ::sync_file_range(fd_, static_cast<off_t>(blockStart_),
                          static_cast<off_t>(done_ - blockStart_), SYNC_FILE_RANGE_WRITE);
        if (blockStart_ > 0) {
            ::sync_file_range(
                fd_, static_cast<off_t>(previousBlockStart_),
                static_cast<off_t>(blockStart_ - previousBlockStart_),
                SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
        }
        previousBlockStart_ = blockStart_;
        blockStart_ = done_;
    }

    int fd_;
    std::size_t total_;
    const WriteProgress& progress_;
    Writeback writeback_;
    std::size_t done_ = 0;
    std::size_t blockStart_ = 0;
    std::size_t previousBlockStart_ = 0;
};

// Writes the whole text; returns 0 or the errno of the failure.
int writeAll(int fd, const ViewBytes& text, const WriteProgress& progress, Writeback writeback) {
    BlockWriter writer(fd, text.size(), progress, writeback);
    int error = 0;
    text.forEachPiece([&](std::string_view piece) {
        if (error == 0) {
            error = writer.write(piece);
        }
    });
    return error;
}

// Closes the descriptor on a thread of its own: closing the last descriptor of a file that has
// no name left frees its blocks, which takes a while for a big file.
void closeLater(int fd) {
    try {
        std::thread([fd] { ::close(fd); }).detach();
    } catch (const std::system_error&) {
        ::close(fd);  // no thread to be had: here, then
    }
}

// Returns 0 or the errno of the failure.
int syncFile(int fd) {
    while (::fsync(fd) != 0) {
        if (errno != EINTR) {
            return errno;
        }
    }
    return 0;
}

// A rename is only on the disk once its folder is; returns 0 or the errno of the failure.
int syncFolder(const OpenFolder& folder) {
    if (!folder.readable) {
        return 0;
    }
    const int error = syncFile(folder.fd.get());
    // Some file systems cannot sync a folder at all and say so with these; they give no better
    // promise for the rename, so that is no reason to call the save failed.
    return error == EINVAL || error == EROFS ? 0 : error;
}

// Root may give a file to anyone, an ordinary user only to a group it is in: what may not be
// kept stays as created, and so does an owner this system cannot name (EINVAL, in a container).
// Returns 0 or the errno of the failure.
int keepOwner(int fd, const struct stat& old) {
    struct stat now {};
    if (::fstat(fd, &now) != 0) {
        return errno;
    }
    if (now.st_uid == old.st_uid && now.st_gid == old.st_gid) {
        return 0;
    }
    if (::fchown(fd, old.st_uid, old.st_gid) == 0) {
        return 0;
    }
    if (errno != EPERM && errno != EINVAL) {
        return errno;
    }
    // The file is someone else's, but its group may still be one this user is in.
    if (now.st_gid != old.st_gid && ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0 &&
        errno != EPERM && errno != EINVAL) {
        return errno;
    }
    return 0;
}

// Whether a file could not be made because nothing may be created in the folder. Not for lack
// of room: writing over the old file then would likely fail part way and lose it.
bool creatingIsRefused(int error) {
    return error == EACCES || error == EPERM || error == EROFS;
}

// A writer to a pipe whose reader has gone gets SIGPIPE, which would end the program: while it
// lives, the signal is held back on this thread, and one the write raised is taken away, so that
// the write just fails with EPIPE.
class PipeSignalHeld {
  public:
    PipeSignalHeld() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        wasPending_ = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipe_, &previous_);
    }
    ~PipeSignalHeld() {
        sigset_t pending;
        sigpending(&pending);
        if (!wasPending_ && sigismember(&pending, SIGPIPE) == 1) {
            const struct timespec now {};
            sigtimedwait(&pipe_, nullptr, &now);
        }
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
    PipeSignalHeld(const PipeSignalHeld&) = delete;
    PipeSignalHeld& operator=(const PipeSignalHeld&) = delete;

  private:
    sigset_t pipe_{};
    sigset_t previous_{};
    bool wasPending_ = false;
};

// Writes over the file itself: devices, pipes and the like cannot be replaced by a rename, a
// file in a folder nothing can be created in can be saved no other way, and neither can another
// user's file that this user may write. A write failing part way here leaves the file cut short.
// A pipe with no reader is refused at once rather than waited for; once open, writes wait for
// the reader, as the shell's ">" does, but never past a cancel.
void writeInPlace(const SaveTarget& target, const std::string& path, const ViewBytes& bytes,
                  const WriteProgress& progress) {
    // The name was found not to be a link; should one have taken its place since, it is refused.
    FileDescriptor file(::openat(target.folder.fd.get(), target.name.c_str(),
                                 O_WRONLY | O_TRUNC | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW));
    if (!file.isOpen()) {
        throw EFCreateError(path);
    }
    struct stat opened {};
    int error = ::fstat(file.get(), &opened) == 0 ? 0 : errno;
    const bool regular = S_ISREG(opened.st_mode);
    if (error == 0 && regular) {
        const int flags = ::fcntl(file.get(), F_GETFL);
        if (flags < 0 || ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
            error = errno;
        }
    }
    if (error == 0) {
        const PipeSignalHeld held;
        std::size_t written = 0;
        const WriteProgress stopping = [&](std::size_t done, std::size_t total) {
            written = done;
            try {
                if (progress) {
                    progress(done, total);
                }
            } catch (const CommandCancelled&) {
                // A regular file cut short would lose the user's old content: it is written to
                // the end, and the command with it. What went down a pipe or to a device is
                // gone either way, so that writing stops, and says how far it came.
                if (!regular) {
                    throw PartlyWritten(path, written, total);
                }
            }
        };
        error = writeAll(file.get(), bytes, stopping, Writeback::Deferred);
    }
    // Only a regular file has anything to sync; a device or pipe would refuse.
    if (error == 0 && regular) {
        error = syncFile(file.get());
    }
    if (!file.close() && error == 0) {
        error = errno;
    }
    if (error != 0) {
        throw Exception(writeFailure(path, error));
    }
}

// Where the system has no unnamed files (O_TMPFILE) for this folder's file system.
bool noUnnamedFiles(int error) {
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

// A new file that nothing names yet: one the system forgets if the save never ends (a kill, a
// crash, a power loss). On a file system without unnamed files, a hidden named one instead.
struct NewFile {
    int fd = -1;
    std::string name;  // the hidden name, where it has one
    int error = 0;
};

NewFile createNewFile(const OpenFolder& folder, mode_t mode) {
    NewFile file;
    // An unnamed file is given its name through /proc (linkat of its descriptor's path there):
    // without /proc mounted, as in some chroots, a named one is used from the start.
    if (::access("/proc/self/fd", X_OK) == 0) {
        file.fd = ::openat(folder.fd.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        if (file.fd >= 0) {
            // It takes a hidden name for a moment when it replaces a file.
            markAsBeingWritten(file.fd);
            return file;
        }
        if (!noUnnamedFiles(errno)) {
            file.error = errno;
            return file;
        }
    }
    file.fd = createHiddenTemporary(folder.fd.get(), mode, file.name);
    file.error = file.fd < 0 ? errno : 0;
    return file;
}

// Gives an unnamed file the name; returns 0 or the errno of the failure (EEXIST where the name
// is taken).
int linkUnnamed(int fd, int folder, const std::string& name) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        return 0;
    }
    return errno;
}

// Puts the complete, synced file in place of the name: a new name is linked straight to it (if
// the name was taken meanwhile, it is replaced as an existing file is); over an existing file,
// it is linked to a hidden name and renamed, which is all a crash can leave. Returns 0 or the
// errno of the failure; on failure nothing is left but the old file.
int putInPlace(int fd, NewFile& file, int folder, const std::string& name, bool exists) {
    if (file.name.empty() && !exists) {
        const int error = linkUnnamed(fd, folder, name);
        if (error != EEXIST) {
            return error;
        }
    }
    for (int attempt = 0; file.name.empty(); ++attempt) {
        const std::string hidden = hiddenTemporaryName();
        const int error = linkUnnamed(fd, folder, hidden);
        if (error == 0) {
            file.name = hidden;
        } else if (error != EEXIST || attempt == 100) {
            return error;
        }
    }
    if (::renameat(folder, file.name.c_str(), folder, name.c_str()) != 0) {
        const int error = errno;
        ::unlinkat(folder, file.name.c_str(), 0);
        file.name.clear();
        return error;
    }
    file.name.clear();
    return 0;
}

// Writes the content into the new file, gives it the old file's owner and mode, if there was
// one, and syncs it. Returns 0 or the errno of the failure.
int fill(int fd, const ViewBytes& bytes, const struct stat* old, const WriteProgress& progress) {
    int error = writeAll(fd, bytes, progress, Writeback::Streamed);
    // A change of owner clears the set-user-ID and set-group-ID bits, so the mode comes after.
    if (error == 0 && old != nullptr) {
        error = keepOwner(fd, *old);
    }
    if (error == 0 && old != nullptr && ::fchmod(fd, old->st_mode & 07777) != 0) {
        error = errno;
    }
    // On the disk before it takes the name, or a power loss could leave the name on an empty
    // file.
    if (error == 0) {
        error = syncFile(fd);
    }
    return error;
}

// Fills the new file and gives it the name, in place of the old file if there is one. Returns 0
// or the errno of the failure.
int fillThenPlace(int fd, NewFile& file, int folder, const std::string& name,
                  const struct stat* old, const ViewBytes& bytes, const WriteProgress& progress) {
    int error = 0;
    try {
        error = fill(fd, bytes, old, progress);
    } catch (...) {
        // Stopped by progress (a cancel): an unnamed file goes with its descriptor, a named one
        // is removed.
        if (!file.name.empty()) {
            ::unlinkat(folder, file.name.c_str(), 0);
        }
        throw;
    }
    if (error != 0) {
        return error;
    }
    // The old file, held open while the new one takes its name, so that the freeing of its blocks
    // (for a big file, a good part of a second) comes when it is closed, away from here.
    const int oldFile =
        old != nullptr ? ::openat(folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC) : -1;
    error = putInPlace(fd, file, folder, name, old != nullptr);
    if (oldFile >= 0) {
        closeLater(oldFile);
    }
    return error;
}

// A new file is this user's: where the old one is another user's, and this process may not give
// the new one to them, replacing it would change its owner (and, in a sticky folder such as
// /tmp, the rename would be refused). The shell's ">" writes such a file in place; so does this.
bool ownerCannotBeKept(const struct stat& old) {
    const uid_t user = ::geteuid();
    return old.st_uid != user && user != 0;
}

}  // namespace

void writeFileReplacing(const std::string& path, std::string_view bytes,
                        const WriteProgress& progress) {
    writeFileReplacing(path, ViewBytes::shared(bytes), progress);
}

void writeFileReplacing(const std::string& path, const ViewBytes& bytes,
                        const WriteProgress& progress) {
    const SaveTarget target = findSaveTarget(path);
    const int folder = target.folder.fd.get();
    const std::string& name = target.name;
    const struct stat* old = target.existing ? &*target.existing : nullptr;
    if (old != nullptr) {
        if (S_ISDIR(old->st_mode)) {
            throw EFCreateError(path);
        }
        if (!S_ISREG(old->st_mode)) {
            writeInPlace(target, path, bytes, progress);
            return;
        }
        // The rename needs only the folder writable; the file's own permissions decide, as they
        // would for opening it to write.
        if (::faccessat(folder, name.c_str(), W_OK, AT_EACCESS) != 0) {
            throw EFCreateError(path);
        }
        if (ownerCannotBeKept(*old)) {
            writeInPlace(target, path, bytes, progress);
            return;
        }
    }
    removeLeftoverTemporaries(target.folder);
    // A new file is made with the usual permissions (the umask applies); an old one's are set
    // once its owner is, before anyone can open it by name.
    NewFile file = createNewFile(target.folder, old != nullptr ? 0600 : 0666);
    if (file.fd < 0) {
        if (old != nullptr && creatingIsRefused(file.error)) {
            writeInPlace(target, path, bytes, progress);
            return;
        }
        throw EFCreateError(path);
    }
    FileDescriptor handle(file.fd);
    int error = fillThenPlace(handle.get(), file, folder, name, old, bytes, progress);
    if (!handle.close() && error == 0) {
        error = errno;
    }
    if (error != 0) {
        if (!file.name.empty()) {
            ::unlinkat(folder, file.name.c_str(), 0);
        }
        throw Exception(writeFailure(path, error));
    }
    if (const int folderError = syncFolder(target.folder)) {
        throw Exception(writeFailure(path, folderError));
    }
}

}  // namespace quorvel
