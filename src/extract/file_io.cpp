// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "exceptions.h"

namespace quorvel {
namespace {

// Closes a descriptor on every way out of a function.
class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    int get() const { return fd_; }
    // Closing can report a deferred write error, so the writer closes explicitly.
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

  private:
    int fd_;
};

std::string writeFailure(const std::string& path, int error) {
    return "Cannot write file " + path + ": " + std::strerror(error);
}

// Writes all bytes; returns 0 or the errno of the failure.
int writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

mode_t modeForNewFile() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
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
int syncFolder(const std::string& folder) {
    FileDescriptor handle(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (handle.get() < 0) {
        // A folder one may write but not read cannot be opened to be synced; the file is saved.
        return errno == EACCES ? 0 : errno;
    }
    const int error = syncFile(handle.get());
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

// Whether mkostemp failed because nothing may be created in the folder. Not for lack of room:
// writing over the old file then would likely fail part way and lose it.
bool creatingIsRefused(int error) {
    return error == EACCES || error == EPERM || error == EROFS;
}

// Writes over the file itself: devices, pipes and the like cannot be replaced by a rename, and a
// file in a folder nothing can be created in can be saved no other way. A write failing part
// way here leaves the file cut short.
void writeInPlace(const std::string& path, std::string_view bytes) {
    FileDescriptor file(::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NONBLOCK));
    if (file.get() < 0) {
        throw EFCreateError(path);
    }
    int error = writeAll(file.get(), bytes);
    // Only a regular file has anything to sync; a device or pipe would refuse.
    struct stat info {};
    if (error == 0 && ::fstat(file.get(), &info) == 0 && S_ISREG(info.st_mode)) {
        error = syncFile(file.get());
    }
    if (!file.close() && error == 0) {
        error = errno;
    }
    if (error != 0) {
        throw Exception(writeFailure(path, error));
    }
}

}  // namespace

void writeFileReplacing(const std::string& path, std::string_view bytes) {
    struct stat existing {};
    const bool exists = ::stat(path.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) {
        throw EFCreateError(path);
    }
    if (exists && !S_ISREG(existing.st_mode)) {
        writeInPlace(path, bytes);
        return;
    }

    // Through a symbolic link, the file it points to is replaced, not the link.
    std::string target = path;
    if (exists) {
        if (char* resolved = ::realpath(path.c_str(), nullptr)) {
            target = resolved;
            std::free(resolved);
        }
    }
    // The rename needs only the folder writable; the file's own permissions decide, as they
    // would for opening it to write.
    if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
        throw EFCreateError(path);
    }
    const std::string folder = folderOf(target);
    std::string temporary = folder + "/.quorvel-XXXXXX";
    FileDescriptor file(::mkostemp(temporary.data(), O_CLOEXEC));
    if (file.get() < 0) {
        if (exists && creatingIsRefused(errno)) {
            writeInPlace(path, bytes);
            return;
        }
        throw EFCreateError(path);
    }
    const mode_t mode = exists ? (existing.st_mode & 07777) : modeForNewFile();
    int error = writeAll(file.get(), bytes);
    // A change of owner clears the set-user-ID and set-group-ID bits, so the mode comes after.
    if (error == 0 && exists) {
        error = keepOwner(file.get(), existing);
    }
    if (error == 0 && ::fchmod(file.get(), mode) != 0) {
        error = errno;
    }
    // On the disk before the rename, or a power loss could leave the new name on an empty file.
    if (error == 0) {
        error = syncFile(file.get());
    }
    if (!file.close() && error == 0) {
        error = errno;
    }
    if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) {
        error = errno;
    }
    if (error != 0) {
        ::unlink(temporary.c_str());
        throw Exception(writeFailure(path, error));
    }
    if (const int folderError = syncFolder(folder)) {
        throw Exception(writeFailure(path, folderError));
    }
}

}  // namespace quorvel
