// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace quorvel {

// The line a batch shows on a terminal while it works: inputs and bytes done of their totals,
// the rate, and the time left at that rate (none while too little is known).
std::string progressLine(std::uint64_t inputsDone, std::uint64_t inputs, std::uint64_t bytesDone,
                         std::uint64_t bytes, std::chrono::duration<double> elapsed);

// A number of bytes for a reader: "812 B", "3.4 MB", "1.21 GB".
std::string byteCount(double bytes);

}  // namespace quorvel
