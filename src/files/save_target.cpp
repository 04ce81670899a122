// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "save_target.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <vector>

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

// The link's text, however long: of the name in folder, or of the link held open itself (an
// O_PATH descriptor and an empty name).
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

// A path's components in the order they are walked, the next one last, so that a link's own
// components can be put in front of the rest.
std::vector<std::string> componentsToWalk(std::string_view path) {
    std::vector<std::string> components;
    std::size_t end = path.size();
    while (end > 0) {
        const std::size_t slash = path.rfind('/', end - 1);
        const std::size_t start = slash == std::string_view::npos ? 0 : slash + 1;
        const std::string_view component = path.substr(start, end - start);
        // Runs of slashes and "." parts stay where they are.
        if (!component.empty() && component != ".") {
            components.emplace_back(component);
        }
        end = slash == std::string_view::npos ? 0 : slash;
    }
    return components;
}

FileDescriptor openRoot() {
    return FileDescriptor(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
}

}  // namespace

bool LinkAllowance::takeOne() {
    if (left_ == 0) {
        errno = ELOOP;
        return false;
    }
    --left_;
    return true;
}

OpenFolder openFolder(int at, const std::string& path, LinkAllowance& links) {
    FileDescriptor folder =
        path.starts_with('/') ? openRoot()
                              : FileDescriptor(::openat(at, ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    std::vector<std::string> components = componentsToWalk(path);
    while (folder.isOpen() && !components.empty()) {
        const std::string component = std::move(components.back());
        components.pop_back();
        // Held as itself, whatever it is: a link is followed here, not by the system.
        FileDescriptor next(
            ::openat(folder.get(), component.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        struct stat info {};
        if (!next.isOpen() || ::fstat(next.get(), &info) != 0) {
            return {};
        }
        if (S_ISDIR(info.st_mode)) {
            folder = std::move(next);
            continue;
        }
        if (!S_ISLNK(info.st_mode)) {
            errno = ENOTDIR;
            return {};
        }
        struct stat folderInfo {};
        std::string link;
        if (::fstat(folder.get(), &folderInfo) != 0) {
            return {};
        }
        if (plantedLink(folderInfo, info, ::geteuid())) {
            errno = EACCES;
            return {};
        }
        if (!links.takeOne() ||
            !readLink(next.get(), "", static_cast<std::size_t>(info.st_size), link)) {
            return {};
        }
        std::vector<std::string> linked = componentsToWalk(link);
        components.insert(components.end(), linked.begin(), linked.end());
        if (link.starts_with('/')) {
            folder = openRoot();
        }
    }
    OpenFolder opened;
    if (!folder.isOpen()) {
        return opened;
    }
    opened.fd.reset(::openat(folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!opened.fd.isOpen() && errno == EACCES) {
        opened.readable = false;
        opened.fd = std::move(folder);
    }
    return opened;
}

bool plantedLink(const struct stat& folder, const struct stat& link, uid_t user) {
    const bool stickyForAll = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
    return stickyForAll && link.st_uid != user && link.st_uid != folder.st_uid;
}

SaveTarget findSaveTarget(const std::string& path) {
    if (path.empty()) {
        throw EFCreateError(path);
    }
    // One allowance for the whole path, as the system counts: the links of its folders, of its
    // last name, and of the folders each link names.
    LinkAllowance links;
    SaveTarget target;
    target.folder = openFolder(AT_FDCWD, folderOf(path), links);
    std::string name = nameOf(path);
    while (true) {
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
            !links.takeOne() ||
            !readLink(folder, name, static_cast<std::size_t>(info.st_size), link)) {
            break;
        }
        target.folder =
            openFolder(link.starts_with('/') ? AT_FDCWD : folder, folderOf(link), links);
        name = nameOf(link);
    }
    throw EFCreateError(path);
}

}  // namespace quorvel
