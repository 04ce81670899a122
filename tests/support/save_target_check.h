// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "exceptions.h"
#include "file_descriptor.h"
#include "save_target.h"

namespace quorvel::testing {

// Where a save to a path writes, as findSaveTarget finds it (which changes nothing): none where
// it fails, or where it finds a folder.
inline std::optional<SaveTarget> saveTargetOf(const std::string& path) {
    try {
        SaveTarget target = findSaveTarget(path);
        if (!(target.existing && S_ISDIR(target.existing->st_mode))) {
            return target;
        }
    } catch (const EFCreateError&) {
    }
    return std::nullopt;
}

// What the system's open(2) for writing, creating the file where there is none, gives for path
// from the folder at: the file, or the error.
struct SystemOpen {
    FileDescriptor fd;
    int error = 0;
};
inline SystemOpen systemOpen(int at, const std::string& path) {
    SystemOpen opened;
    opened.fd.reset(
        ::openat(at, path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600));
    opened.error = opened.fd.isOpen() ? 0 : errno;
    return opened;
}

// Empty where a save's target (asked first) and the system's open agree: both reach the same
// file, or both fail; else what differs. With onlyWhereSaved, a failed save agrees with anything
// (the system was asked in two calls, each with links of its own to follow).
inline std::string whereSaveAndOpenDiffer(const std::optional<SaveTarget>& target,
                                          const SystemOpen& opened, bool onlyWhereSaved = false) {
    if (!opened.fd.isOpen()) {
        return target ? "the save goes to " + target->name + " where open fails (" +
                            std::strerror(opened.error) + ")"
                      : "";
    }
    if (!target) {
        return onlyWhereSaved ? "" : "open reaches a file where the save fails";
    }
    struct stat file {};
    struct stat saved {};
    if (::fstat(opened.fd.get(), &file) != 0 ||
        ::fstatat(target->folder.fd.get(), target->name.c_str(), &saved, AT_SYMLINK_NOFOLLOW) !=
            0 ||
        saved.st_dev != file.st_dev || saved.st_ino != file.st_ino) {
        return "the save goes to another file than open's, named " + target->name;
    }
    return "";
}

// The same for a path the system takes in one go (shorter than PATH_MAX), in folders and files
// this user may write.
inline std::string whereSaveAndOpenDiffer(const std::string& path) {
    const std::optional<SaveTarget> target = saveTargetOf(path);
    return whereSaveAndOpenDiffer(target, systemOpen(AT_FDCWD, path));
}

}  // namespace quorvel::testing
