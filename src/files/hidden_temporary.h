// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

#include "save_target.h"

namespace quorvel {

// A save's new content takes a hidden name in the target's folder where the file system has no
// unnamed files, or for the moment it is renamed over an old file: ".quorvel-" and six letters
// or digits. While a save is under way, its file is locked (flock), so that another save can tell
// a file still being written from one a killed save left behind.

bool isHiddenTemporaryName(std::string_view name);
std::string hiddenTemporaryName();

// Locks a new file as one a save is writing; the lock goes with the last descriptor.
void markAsBeingWritten(int fd);

// Creates a new file under a hidden name of its own, locked: its descriptor, with the name, or
// -1 and errno.
int createHiddenTemporary(int folder, mode_t mode, std::string& name);

// Removes what killed saves left in the folder: files under a hidden name, owned by this user,
// that no save holds. Anything in doubt (another user's, a lock that cannot be taken, a folder
// that cannot be read) is left as it is.
void removeLeftoverTemporaries(const OpenFolder& folder);

}  // namespace quorvel
