// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "hidden_temporary.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>

namespace quorvel {
namespace {

constexpr std::string_view kPrefix = ".quorvel-";
constexpr std::size_t kRandomLetters = 6;
constexpr std::string_view kLetters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the name in the folder is still the file the descriptor holds.
bool stillNamed(int folder, const std::string& name, int fd) {
    struct stat named {};
    struct stat held {};
    return ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           ::fstat(fd, &held) == 0 && sameFile(named, held);
}

// Removes one leftover, if it is one: this user's regular file, whose lock no save holds.
void removeIfLeftover(int folder, const std::string& name) {
    const FileDescriptor file(
        ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (!file.isOpen() || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_uid != ::geteuid() || ::flock(file.get(), LOCK_EX | LOCK_NB) != 0) {
        return;
    }
    // Locked by this process now; removed only if the name still holds what was locked.
    if (stillNamed(folder, name, file.get())) {
        ::unlinkat(folder, name.c_str(), 0);
    }
}

}  // namespace

bool isHiddenTemporaryName(std::string_view name) {
    if (name.size() != kPrefix.size() + kRandomLetters || !name.starts_with(kPrefix)) {
        return false;
    }
    name.remove_prefix(kPrefix.size());
    return name.find_first_not_of(kLetters) == std::string_view::npos;
}

std::string hiddenTemporaryName() {
    std::random_device random;
    std::uniform_int_distribution<std::size_t> pick(0, kLetters.size() - 1);
    std::string name(kPrefix);
    for (std::size_t i = 0; i < kRandomLetters; ++i) {
        name += kLetters[pick(random)];
    }
    return name;
}

void markAsBeingWritten(int fd) {
    // Where the file system keeps no locks, a leftover cannot be told apart, and so is kept.
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
}

int createHiddenTemporary(int folder, mode_t mode, std::string& name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = hiddenTemporaryName();
        const int fd =
            ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0) {
            if (errno == EEXIST) {
                continue;
            }
            return -1;
        }
        markAsBeingWritten(fd);
        // Another save may have taken it for a leftover between its making and its locking.
        if (stillNamed(folder, name, fd)) {
            return fd;
        }
        ::close(fd);
    }
    errno = EEXIST;
    return -1;
}

void removeLeftoverTemporaries(const OpenFolder& folder) {
    if (!folder.readable) {
        return;
    }
    // A listing of its own, so that the folder's descriptor keeps its place.
    const int listed = ::openat(folder.fd.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed < 0) {
        return;
    }
    DIR* entries = ::fdopendir(listed);
    if (entries == nullptr) {
        ::close(listed);
        return;
    }
    while (const dirent* entry = ::readdir(entries)) {
        if (isHiddenTemporaryName(entry->d_name) &&
            (entry->d_type == DT_REG || entry->d_type == DT_UNKNOWN)) {
            removeIfLeftover(folder.fd.get(), entry->d_name);
        }
    }
    ::closedir(entries);
}

}  // namespace quorvel
