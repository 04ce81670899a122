// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <string_view>

namespace quorvel {

// A growable run of bytes kept with realloc: growing a big buffer lets the C library remap it in
// place instead of copying it, which matters for a view of a hundred megabytes built line by
// line. Clearing keeps the room for the next fill.
class ByteBuffer {
  public:
    ByteBuffer() = default;
    ~ByteBuffer();
    ByteBuffer(ByteBuffer&& other) noexcept;
    ByteBuffer& operator=(ByteBuffer&& other) noexcept;
    ByteBuffer(const ByteBuffer&) = delete;
    ByteBuffer& operator=(const ByteBuffer&) = delete;

    void append(std::string_view bytes);
    void clear() { size_ = 0; }
    // How much more memory appending that many bytes would take.
    std::size_t growthFor(std::size_t bytes) const;

    std::string_view view() const { return {data_, size_}; }
    std::size_t size() const { return size_; }

  private:
    std::size_t capacityFor(std::size_t bytes) const;

    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

}  // namespace quorvel
