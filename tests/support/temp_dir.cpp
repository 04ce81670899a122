// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "temp_dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace quorvel::testing {
namespace {

// Removes a name in a folder and all under it, however deep, working relative to descriptors so
// that no path grows past what the system takes.
void removeTree(int folder, const char* name) {
    // Without AT_REMOVEDIR this removes files and links themselves but fails on a folder, which
    // then goes on to the steps below. A name already gone counts as removed.
    if (::unlinkat(folder, name, 0) == 0 || errno == ENOENT) {
        return;
    }
    ::fchmodat(folder, name, 0700, 0);
    // The mode was widened just before because a read-only folder, such as unwritableFolder()
    // makes, does not let its names be removed. O_NOFOLLOW keeps the walk from entering a folder
    // through a link.
    const int fd = ::openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    // On success the stream owns fd and closedir() closes it, so only the failing branch closes it
    // by hand.
    if (DIR* entries = ::fdopendir(fd)) {
        while (const dirent* entry = ::readdir(entries)) {
            const std::string_view child = entry->d_name;
            if (child != "." && child != "..") {
                removeTree(fd, entry->d_name);
            }
        }
        ::closedir(entries);
    } else {
        ::close(fd);
    }
    ::unlinkat(folder, name, AT_REMOVEDIR);
}

}  // namespace

TempDir::TempDir() {
    // mkdtemp() writes the chosen name over the six X's in place, so it needs a string of its own
    // that can be changed.
    std::string pattern = (std::filesystem::temp_directory_path() / "quorvel-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary folder");
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    removeTree(AT_FDCWD, path_.c_str());
}

std::filesystem::path TempDir::unwritableFolder() const {
    const std::filesystem::path locked = path_ / "locked";
    std::filesystem::create_directory(locked);
    std::filesystem::permissions(
        locked, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    // Asked after the permissions are set, so a yes means that they do not bind this user. A
    // second call finds the folder already there, which create_directory() does not treat as an
    // error.
    return ::access(locked.c_str(), W_OK) == 0 ? std::filesystem::path("/proc") : locked;
}

CurrentDirectory::CurrentDirectory(const std::filesystem::path& folder)
    : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
}

CurrentDirectory::~CurrentDirectory() {
    std::filesystem::current_path(previous_);
}

// The way back is kept as a descriptor, so returning with fchdir() needs no path, however long.
DeepFolderEntered::DeepFolderEntered(const std::filesystem::path& base, std::size_t length)
    : previous_(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)), path_(base.string()) {
    if (previous_ < 0 || ::chdir(base.c_str()) != 0) {
        throw std::runtime_error("cannot enter " + base.string());
    }
    while (path_.size() < length) {
        // Names of 200 letters, the last one of what is left, never one too short to be a name.
        const std::size_t room = length - path_.size() - 1;
        std::size_t letters = std::min<std::size_t>(room, 200);
        // With 201 left, a name of 200 would leave one character, room for a slash but no name,
        // and the path would end one too long. 150 leaves 50 for the next name: 151 + 51 = 202,
        // slashes included.
        if (room > 200 && room < 202) {
            letters = 150;
        }
        const std::string name(std::max<std::size_t>(letters, 1), 'd');
        if (::mkdir(name.c_str(), 0700) != 0 || ::chdir(name.c_str()) != 0) {
            throw std::runtime_error("cannot make a deep folder");
        }
        path_ += '/' + name;
    }
}

DeepFolderEntered::~DeepFolderEntered() {
    [[maybe_unused]] const int back = ::fchdir(previous_);
    ::close(previous_);
}

std::vector<std::string> entriesOf(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // directory_iterator promises no order, so tests can compare the list only once it is sorted.
    std::sort(names.begin(), names.end());
    return names;
}

std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

}  // namespace quorvel::testing
