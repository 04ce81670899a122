// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>

namespace quorvel {

// A row of one of the Encoding Standard's indexes, as whatwg_index_rows.cmake writes them into an
// .inc file to be included in an array of these.
struct WhatwgIndexRow {
    std::uint32_t pointer;
    char32_t point;
};

}  // namespace quorvel
