// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

// A broken invariant stops the run at once, so that libFuzzer keeps the input that broke it.
#define QUORVEL_FUZZ_CHECK(condition)                                                          \
    do {                                                                                       \
        if (!(condition)) {                                                                    \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            __builtin_trap();                                                                  \
        }                                                                                      \
    } while (0)

namespace quorvel::fuzzing {

// Bytes copied to a heap block of their exact size, so that AddressSanitizer catches a read past
// their end (a short std::string keeps its bytes inside itself, where it cannot).
class HeapBytes {
  public:
    explicit HeapBytes(std::string_view bytes)
        : bytes_(new char[bytes.size()]), size_(bytes.size()) {
        std::memcpy(bytes_.get(), bytes.data(), size_);
    }
    std::string_view view() const { return {bytes_.get(), size_}; }

  private:
    std::unique_ptr<char[]> bytes_;
    std::size_t size_;
};

}  // namespace quorvel::fuzzing
