// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "save_target.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "exceptions.h"

namespace quorvel {
namespace {

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Opens the last folder of a path shorter than PATH_MAX.
OpenFolder openLastPiece(int at, const std::string& path) {
    OpenFolder folder;
    folder.fd.reset(::openat(at, path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.fd.isOpen() && errno == EACCES) {
        folder.readable = false;
        folder.fd.reset(::openat(at, path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    }
    return folder;
}

// The link's text, however long.
bool readLink(int folder, const std::string& name, std::size_t sizeHint, std::string& link) {
    link.assign(std::max<std::size_t>(sizeHint + 1, 256), '\0');
    while (true) {
        const ssize_t length = ::readlinkat(folder, name.c_str(), link.data(), link.size());
        if (length < 0) {
            return false;
        }
        if (static_cast<std::size_t>(length) < link.size()) {
            link.resize(static_cast<std::size_t>(length));
            return true;
        }
        link.resize(link.size() * 2);  // it may have grown since it was looked at
    }
}

// As many links as the system follows in one path before it gives up (ELOOP).
constexpr int kMaxLinkHops = 40;

}  // namespace

OpenFolder openFolder(int at, const std::string& path) {
    std::string rest = path.empty() ? "." : path;
    FileDescriptor piece;
    while (rest.size() >= PATH_MAX) {
        const std::size_t cut = rest.rfind('/', PATH_MAX - 1);
        if (cut == std::string::npos) {
            errno = ENAMETOOLONG;
            return {};
        }
        // The folders on the way need only be searched, not read.
        const std::string head = cut == 0 ? "/" : rest.substr(0, cut);
        const int from = piece.isOpen() ? piece.get() : at;
        piece.reset(::openat(from, head.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!piece.isOpen()) {
            return {};
        }
        rest.erase(0, cut + 1);
        if (rest.empty()) {
            rest.push_back('.');
        }
    }
    return openLastPiece(piece.isOpen() ? piece.get() : at, rest);
}

bool plantedLink(const struct stat& folder, const struct stat& link, uid_t user) {
    const bool stickyForAll = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
    return stickyForAll && link.st_uid != user && link.st_uid != folder.st_uid;
}

SaveTarget findSaveTarget(const std::string& path) {
    if (path.empty()) {
        throw EFCreateError(path);
    }
    SaveTarget target;
    target.folder = openFolder(AT_FDCWD, folderOf(path));
    std::string name = nameOf(path);
    for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
        const int folder = target.folder.fd.get();
        if (folder < 0 || name.empty()) {
            break;
        }
        struct stat info {};
        if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT) {
                break;
            }
            target.name = std::move(name);
            return target;
        }
        if (!S_ISLNK(info.st_mode)) {
            target.name = std::move(name);
            target.existing = info;
            return target;
        }
        struct stat folderInfo {};
        std::string link;
        if (::fstat(folder, &folderInfo) != 0 || plantedLink(folderInfo, info, ::geteuid()) ||
            !readLink(folder, name, static_cast<std::size_t>(info.st_size), link)) {
            break;
        }
        target.folder = openFolder(link.starts_with('/') ? AT_FDCWD : folder, folderOf(link));
        name = nameOf(link);
    }
    throw EFCreateError(path);
}

}  // namespace quorvel
