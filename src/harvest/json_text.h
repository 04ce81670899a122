// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>
#include <string_view>

namespace quorvel {

// Appends text, UTF-8, as a JSON string: quoted, with quotes, backslashes and control
// characters escaped.
void appendJsonString(std::string_view text, std::string& out);

}  // namespace quorvel
