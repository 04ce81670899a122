// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>
#include <string_view>

namespace quorvel {

// Replaces the file's content with bytes. A regular file (or a new one) is written beside its
// place, synced and renamed over it only once complete, so a failed write or a power loss leaves
// the old file as it was; the file keeps its mode, and its owner and group where this process
// may give them. A file in a folder nothing can be created in is written over in place, and so
// are devices. A file this process may not write, or cannot create, raises EFCreateError; a
// failed write raises Exception naming the file and the reason.
void writeFileReplacing(const std::string& path, std::string_view bytes);

}  // namespace quorvel
