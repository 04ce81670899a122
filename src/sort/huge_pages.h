// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>

namespace quorvel {

// Asks the system to back the whole 2 MB pages within a large buffer not yet written with huge
// pages. Each page of memory costs a fault when first written, and for a buffer of a hundred
// megabytes 25,000 of them take a good share of a sort; huge pages take fifty. Only a hint: where
// the system has none to give, nothing changes.
void adviseHugePages(void* data, std::size_t size);

// Has the system hand out the pages of a part of a buffer not yet written, ready to be written,
// without writing them: what the first writes would cost, paid here, on as many threads at once
// as call it for parts of their own. False where the system cannot (nothing is done then).
bool populatePages(void* data, std::size_t size);

}  // namespace quorvel
