// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "huge_pages.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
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

}  // namespace quorvel
