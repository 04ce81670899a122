// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "single_byte_table.h"

#include <algorithm>

namespace quorvel {
namespace {

constexpr std::array<char32_t, 128> kIso8859_16 = {
#include "iso_8859_16.inc"
};

// The single-byte tables hold only code points of the Basic Multilingual Plane.
void appendUtf8(char32_t point, std::string& out) {
    if (point < 0x800) {
        out += static_cast<char>(0xC0 | (point >> 6));
    } else {
        out += static_cast<char>(0xE0 | (point >> 12));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    }
    out += static_cast<char>(0x80 | (point & 0x3F));
}

}  // namespace

const SingleByteTable* SingleByteTable::of(std::string_view encoding) {
    static const SingleByteTable iso8859_16(kIso8859_16);
    return encoding == "ISO-8859-16" ? &iso8859_16 : nullptr;
}

SingleByteTable::SingleByteTable(const std::array<char32_t, 128>& points) : points_(points) {
    for (std::size_t i = 0; i < points_.size(); ++i) {
        if (points_[i] != 0) {
            bytes_.emplace_back(points_[i], static_cast<unsigned char>(0x80 + i));
        }
    }
    std::sort(bytes_.begin(), bytes_.end());
}

bool SingleByteTable::toUtf8(std::string_view bytes, std::string& utf8) const {
    utf8.clear();
    utf8.reserve(bytes.size() + bytes.size() / 4);
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            utf8 += c;
            continue;
        }
        const char32_t point = points_[byte - 0x80];
        if (point == 0) {
            return false;
        }
        appendUtf8(point, utf8);
    }
    return true;
}

std::optional<std::size_t> SingleByteTable::fromUtf8(std::string_view utf8,
                                                     std::string& bytes) const {
    bytes.clear();
    bytes.reserve(utf8.size());
    for (std::size_t at = 0; at < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[at]);
        if (lead < 0x80) {
            bytes += utf8[at++];
            continue;
        }
        const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        char32_t point = lead & (length == 2 ? 0x1Fu : length == 3 ? 0x0Fu : 0x07u);
        for (std::size_t i = 1; i < length && at + i < utf8.size(); ++i) {
            point = (point << 6) | (static_cast<unsigned char>(utf8[at + i]) & 0x3Fu);
        }
        const auto found = std::lower_bound(bytes_.begin(), bytes_.end(), point,
                                            [](const std::pair<char32_t, unsigned char>& row,
                                               char32_t p) { return row.first < p; });
        if (found == bytes_.end() || found->first != point) {
            return at;
        }
        bytes += static_cast<char>(found->second);
        at += length;
    }
    return std::nullopt;
}

}  // namespace quorvel
