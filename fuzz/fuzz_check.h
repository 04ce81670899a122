// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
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

// An input read from its start, a choice at a time, so that a seed that reaches a given case can
// be written by hand: a choice takes one byte, or two for a wide one (0 once the input is used).
class InputReader {
  public:
    InputReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool empty() const { return at_ == size_; }
    // A choice in [from, to], of one byte.
    std::size_t choose(std::size_t from, std::size_t to) { return from + byte() % (to - from + 1); }
    // A choice in [from, to], of two bytes, high first.
    std::size_t chooseWide(std::size_t from, std::size_t to) {
        const std::size_t high = byte();
        return from + (high << 8 | byte()) % (to - from + 1);
    }
    // Up to count bytes.
    std::string take(std::size_t count) {
        count = count < size_ - at_ ? count : size_ - at_;
        std::string bytes(reinterpret_cast<const char*>(data_) + at_, count);
        at_ += count;
        return bytes;
    }
    std::string rest() { return take(size_ - at_); }

  private:
    std::size_t byte() { return at_ < size_ ? data_[at_++] : 0; }

    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

}  // namespace quorvel::fuzzing
