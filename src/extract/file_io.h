// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>
#include <string_view>

namespace quorvel {

// Replaces the file's content with bytes. A regular file (or a new one) is written beside its
// place and renamed over it only once complete, so a failed write leaves the old file as it was.
// A file that cannot be created raises EFCreateError; a failed write raises Exception naming the
// file and the reason.
void writeFileReplacing(const std::string& path, std::string_view bytes);

}  // namespace quorvel
