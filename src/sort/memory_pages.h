// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>

namespace quorvel {

// A sort's big buffers are left in pages of 4 KB, which the system hands out from memory just
// freed: on the machine measured it has few huge pages (2 MB) to give, and those it makes come
// from memory the machine underneath gives it first, several times slower (1 GB asked for after
// 1 GB of small pages was freed: 0.08 s in small pages, 0.4 to 0.6 s in huge pages).

// Has the system hand out the pages of a part of a buffer not yet written, ready to be written,
// without writing them: what the first writes would cost, paid here, on as many threads at once
// as call it for parts of their own. False where the system cannot (nothing is done then).
bool populatePages(void* data, std::size_t size);

}  // namespace quorvel
