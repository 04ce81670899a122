// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "huge_pages.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace quorvel {

void adviseHugePages(void* data, std::size_t size) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::size_t kHugePage = std::size_t{2} << 20;
    // Only whole huge pages within the buffer, so that no memory around it is touched.
    auto* const bytes = static_cast<char*>(data);
    const std::size_t skipped =
        (kHugePage - reinterpret_cast<std::uintptr_t>(bytes) % kHugePage) % kHugePage;
    const std::size_t whole = size > skipped ? (size - skipped) / kHugePage * kHugePage : 0;
    if (whole > 0) {
        // A refusal changes nothing but the speed.
        ::madvise(bytes + skipped, whole, MADV_HUGEPAGE);
    }
#else
    (void)data;
    (void)size;
#endif
}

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
