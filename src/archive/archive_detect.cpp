// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <array>
#include <cstddef>

#include "archive_reader.h"
#include "member_codec.h"

namespace quorvel {

namespace {

// Enough of the decompressed start to see "WARC/" and its version's first digit.
constexpr std::size_t startSize = 64;

bool startsLikeWarc(std::string_view start) {
    while (!start.empty() && (start.front() == '\r' || start.front() == '\n')) {
        start.remove_prefix(1);
    }
    return start.size() > 5 && start.substr(0, 5) == "WARC/" && start[5] >= '0' && start[5] <= '9';
}

// The start of the first member's decompressed bytes, as far as input goes.
std::string decompressedStart(MemberCodec& codec, std::string_view input) {
    std::array<char, startSize> output{};
    std::string start;
    codec.beginMember();
    while (start.size() < startSize && !input.empty()) {
        const MemberCodec::Step step = codec.step(input, output.data(), startSize - start.size());
        start.append(output.data(), step.produced);
        input.remove_prefix(step.consumed);
        if (!step.error.empty() || step.memberEnds || (step.consumed == 0 && step.produced == 0)) {
            break;
        }
    }
    return start;
}

}  // namespace

std::optional<ArchiveCompression> warcCompressionOf(std::string_view firstBytes) {
    if (firstBytes.substr(0, 2) == "\x1f\x8b") {
        GzipCodec codec;
        if (startsLikeWarc(decompressedStart(codec, firstBytes))) {
            return ArchiveCompression::gzip;
        }
        return std::nullopt;
    }
    // Most files asked about are pages: a zstd context is made only for what begins as zstd.
    const std::string_view zstdFrameMagic("\x28\xb5\x2f\xfd", 4);
    if (firstBytes.substr(0, 4) != zstdDictionaryMagic &&
        firstBytes.substr(0, 4) != zstdFrameMagic) {
        if (startsLikeWarc(firstBytes.substr(0, startSize))) {
            return ArchiveCompression::none;
        }
        return std::nullopt;
    }
    ZstdCodec codec;
    if (firstBytes.substr(0, 4) == zstdDictionaryMagic) {
        if (firstBytes.size() < 8) {
            return std::nullopt;
        }
        std::size_t size = 0;
        for (std::size_t i = 8; i-- > 4;) {
            size = (size << 8u) | static_cast<unsigned char>(firstBytes[i]);
        }
        if (firstBytes.size() - 8 < size) {
            return ArchiveCompression::zstd;
        }
        if (!codec.useDictionary(firstBytes.substr(8, size)).empty()) {
            return std::nullopt;
        }
        firstBytes.remove_prefix(8 + size);
    }
    if (firstBytes.substr(0, 4) == codec.magic()) {
        if (startsLikeWarc(decompressedStart(codec, firstBytes))) {
            return ArchiveCompression::zstd;
        }
        return std::nullopt;
    }
    if (startsLikeWarc(firstBytes.substr(0, startSize))) {
        return ArchiveCompression::none;
    }
    return std::nullopt;
}

}  // namespace quorvel
