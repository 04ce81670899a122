// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "byte_buffer.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace quorvel {

ByteBuffer::~ByteBuffer() {
    std::free(data_);
}

ByteBuffer::ByteBuffer(ByteBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

ByteBuffer& ByteBuffer::operator=(ByteBuffer&& other) noexcept {
    if (this != &other) {
        std::free(data_);
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
}

std::size_t ByteBuffer::capacityFor(std::size_t bytes) const {
    if (bytes <= capacity_ - size_) {
        return capacity_;
    }
    std::size_t capacity = capacity_ == 0 ? 4096 : capacity_;
    while (capacity - size_ < bytes) {
        capacity *= 2;
    }
    return capacity;
}

std::size_t ByteBuffer::growthFor(std::size_t bytes) const {
    return capacityFor(bytes) - capacity_;
}

void ByteBuffer::append(std::string_view bytes) {
    if (bytes.empty()) {
        return;
    }
    if (bytes.size() > capacity_ - size_) {
        const std::size_t capacity = capacityFor(bytes.size());
        char* grown = static_cast<char*>(std::realloc(data_, capacity));
        if (grown == nullptr) {
            throw std::bad_alloc();
        }
        data_ = grown;
        capacity_ = capacity;
    }
    std::memcpy(data_ + size_, bytes.data(), bytes.size());
    size_ += bytes.size();
}

}  // namespace quorvel
