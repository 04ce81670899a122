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

// How many more symbolic links one path may lead through before the system gives up on it
// (ELOOP): 40 in all, however they are spread over its folders, its last name and the paths the
// links themselves hold.
class LinkAllowance {
  public:
    // False, errno ELOOP, once none is left.
    bool takeOne();

  private:
    int left_ = 40;
};

// Opens a folder by a path of any length, a name at a time, each relative to the one before, so
// that no call sees more than one name: past PATH_MAX, and through runs of slashes anywhere, it
// never leaves the folder it started in but where a link leads. Links are followed as the system
// follows them, each taken from links, and a planted one (below) is refused (EACCES). An invalid
// descriptor, errno set, where it cannot be opened.
OpenFolder openFolder(int at, const std::string& path, LinkAllowance& links);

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
// a link refused, more links than the system follows in one path, a path ending in a slash. The
// file is the one open(2) of the same path with O_CREAT would reach, or there is none where it
// would fail.
SaveTarget findSaveTarget(const std::string& path);

}  // namespace quorvel
