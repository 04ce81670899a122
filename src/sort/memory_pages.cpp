// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "memory_pages.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace quorvel {

bool populatePages(void* data, std::size_t size) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    // madvise takes whole pages: those that hold a byte of the part.
    const auto pageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(data) / pageSize * pageSize;
    const auto end = reinterpret_cast<std::uintptr_t>(data) + size;
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the address of memory this process holds.
    return size == 0 ||
           ::madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE) == 0;
#else
    (void)data;
    (void)size;
    return false;
#endif
}

}  // namespace quorvel
