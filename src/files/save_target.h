// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>

#include "file_descriptor.h"

namespace quorvel {

// A folder held open: everything in it is reached relative to its descriptor, so no check or
// write ever goes through a path longer than the system takes (PATH_MAX) or through a name that
// changed meanwhile. One that may be written but not read is held as a bare handle (O_PATH):
// it can be worked in, but not listed or synced.
struct OpenFolder {
    FileDescriptor fd;
    bool readable = true;
};

// Opens a folder by a path of any length: past PATH_MAX, in pieces each shorter than that,
// each opened relative to the one before. The system follows the links on the way, with its own
// rules. An invalid descriptor, errno set, where it cannot be opened.
OpenFolder openFolder(int at, const std::string& path);

// What a path names once its symbolic links are followed hop by hop, as the system would
// follow them: the folder the last one leads to, the name in it, and what is there under that
// name (nothing yet, or a file, a FIFO, a device, a folder; never a link).
struct SaveTarget {
    OpenFolder folder;
    std::string name;
    std::optional<struct stat> existing;
};

// A link the system's protected-symlinks rule refuses to follow (fs.protected_symlinks): one in a
// sticky folder anyone may write (as /tmp), owned neither by this user nor by the folder's owner.
// Such a link may have been planted by another user to turn a save to a file of this user.
bool plantedLink(const struct stat& folder, const struct stat& link, uid_t user);

// Finds where a save to path writes. A link leads on, unless the rule above refuses it, whatever
// this system's setting; a link to a name with nothing there yet leads to that name, so the save
// makes it. Raises EFCreateError naming path where no such place can be found: a missing folder,
// a link refused, a cycle of links, a path ending in a slash.
SaveTarget findSaveTarget(const std::string& path);

}  // namespace quorvel
