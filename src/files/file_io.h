// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "view_bytes.h"

namespace quorvel {

// Replaces the file's content with bytes. A regular file (or a new one) is written as a new
// unnamed file in its folder, synced, and only then given its name, so a failed write, a kill or
// a power loss leaves the old file as it was and nothing beside it (a file system without
// unnamed files gets a hidden named one, which only a crash leaves). The file keeps its mode,
// and its owner and group where this process may give them. A symbolic link to a file not yet
// made makes that file; a link another user may have planted (in a sticky folder anyone may
// write, owned neither by this user nor by the folder's owner) is refused, as the kernel's
// protected-symlinks rule would. A file in a folder nothing can be created in is written over in
// place, and so is another user's file this user may write (its owner could not be kept), and so
// are devices and pipes (a pipe with no reader is refused). A file this process may not write,
// or cannot create, raises EFCreateError; a failed write raises Exception naming the file and
// the reason. Everything past the folder is done relative to it, so any path the system can
// open, however long, can be saved.
//
// A text in pieces is written as its pieces come, never held whole.
//
// progress, when given, is told how many of the bytes are written so far, between the blocks the
// text is written in. If it throws CommandCancelled, the save stops there and the file is left as
// it was, nothing beside it; except where the file is written over in place, which cannot be put
// back, so the writing goes on to the end.
using WriteProgress = std::function<void(std::size_t written, std::size_t total)>;
void writeFileReplacing(const std::string& path, const ViewBytes& bytes,
                        const WriteProgress& progress = {});
void writeFileReplacing(const std::string& path, std::string_view bytes,
                        const WriteProgress& progress = {});

}  // namespace quorvel
