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

// Whether a save to path goes where the system's own open(2) for writing, creating the file
// where there is none, would go: empty where they agree (both reach the same file, or both
// fail), else what differs. Asks the save first, which changes nothing, then the system, which
// may make the file. The path must be one the system takes in one go (shorter than PATH_MAX),
// in folders and files this user may write.
inline std::string whereSaveAndOpenDiffer(const std::string& path) {
    std::optional<SaveTarget> target;
    try {
        target = findSaveTarget(path);
    } catch (const EFCreateError&) {
    }
    const bool saves = target && !(target->existing && S_ISDIR(target->existing->st_mode));
    const FileDescriptor opened(
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600));
    if (!opened.isOpen()) {
        const std::string reason = std::strerror(errno);
        return saves ? "the save goes to " + target->name + " where open fails (" + reason + ")"
                     : "";
    }
    if (!saves) {
        return "open reaches a file where the save fails";
    }
    struct stat file {};
    struct stat saved {};
    if (::fstat(opened.get(), &file) != 0 ||
        ::fstatat(target->folder.fd.get(), target->name.c_str(), &saved, AT_SYMLINK_NOFOLLOW) !=
            0 ||
        saved.st_dev != file.st_dev || saved.st_ino != file.st_ino) {
        return "the save goes to another file than open's, named " + target->name;
    }
    return "";
}

}  // namespace quorvel::testing
