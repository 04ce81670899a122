// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "archive_reader.h"

#include <algorithm>

#include "member_codec.h"
#include "member_stream.h"
#include "record_reader.h"

namespace quorvel {

namespace {

constexpr std::size_t magicSize = 4;
constexpr std::size_t dictionaryHeaderSize = 8;

std::optional<ArchiveCompression> compressionByMagic(std::string_view start) {
    if (start.substr(0, 2) == "\x1f\x8b") {
        return ArchiveCompression::gzip;
    }
    if (start.substr(0, magicSize) == std::string_view("\x28\xb5\x2f\xfd", 4) ||
        start.substr(0, magicSize) == zstdDictionaryMagic) {
        return ArchiveCompression::zstd;
    }
    return ArchiveCompression::none;
}

std::uint32_t littleEndian32(std::string_view bytes) {
    std::uint32_t value = 0;
    for (std::size_t i = 4; i-- > 0;) {
        value = (value << 8u) | static_cast<unsigned char>(bytes[i]);
    }
    return value;
}

}  // namespace

ArchiveReader::ArchiveReader(ArchiveSink& sink, bool leaveContentEncoding)
    : sink_(sink), records_(std::make_unique<RecordReader>(sink, leaveContentEncoding)) {}

ArchiveReader::~ArchiveReader() = default;

void ArchiveReader::feed(std::string_view bytes) {
    if (!compression_.has_value()) {
        takeStart(bytes);
    }
    if (readingDictionary_) {
        takeDictionary(bytes);
    }
    if (compression_.has_value() && !readingDictionary_ && !bytes.empty()) {
        takeContent(bytes);
    }
}

void ArchiveReader::takeContent(std::string_view bytes) {
    if (members_ != nullptr) {
        members_->feed(bytes);
    } else {
        records_->take(bytes);
    }
}

void ArchiveReader::takeStart(std::string_view& bytes) {
    const std::size_t taken = std::min(bytes.size(), magicSize - start_.size());
    start_.append(bytes.substr(0, taken));
    bytes.remove_prefix(taken);
    if (start_.size() < magicSize) {
        return;
    }
    compression_ = compressionByMagic(start_);
    if (start_ == zstdDictionaryMagic) {
        readingDictionary_ = true;
        return;
    }
    if (compression_ == ArchiveCompression::gzip) {
        codec_ = std::make_unique<GzipCodec>();
        startMembers(0);
    } else if (compression_ == ArchiveCompression::zstd) {
        codec_ = std::make_unique<ZstdCodec>();
        startMembers(0);
    }
    const std::string start = std::move(start_);
    start_.clear();
    takeContent(start);
}

void ArchiveReader::takeDictionary(std::string_view& bytes) {
    if (start_.size() < dictionaryHeaderSize) {
        const std::size_t taken = std::min(bytes.size(), dictionaryHeaderSize - start_.size());
        start_.append(bytes.substr(0, taken));
        bytes.remove_prefix(taken);
        if (start_.size() < dictionaryHeaderSize) {
            return;
        }
        dictionarySize_ = littleEndian32(std::string_view(start_).substr(magicSize));
        if (dictionarySize_ > zstdDictionaryLimit) {
            sink_.problem({ProblemKind::badCompression,
                           0,
                           0,
                           {},
                           "the zstd dictionary's frame says it is " +
                               std::to_string(dictionarySize_) +
                               " bytes long, more than a dictionary may be; it is left"});
        }
    }
    const std::size_t taken = static_cast<std::size_t>(
        std::min<std::uint64_t>(bytes.size(), dictionarySize_ - dictionaryTaken_));
    if (dictionarySize_ <= zstdDictionaryLimit) {
        start_.append(bytes.substr(0, taken));
    }
    bytes.remove_prefix(taken);
    dictionaryTaken_ += taken;
    if (dictionaryTaken_ < dictionarySize_) {
        return;
    }
    readingDictionary_ = false;
    auto codec = std::make_unique<ZstdCodec>();
    if (dictionarySize_ <= zstdDictionaryLimit) {
        const std::string failure =
            codec->useDictionary(std::string_view(start_).substr(dictionaryHeaderSize));
        if (!failure.empty()) {
            sink_.problem(
                {ProblemKind::badCompression, 0, 0, {}, "the zstd dictionary's frame: " + failure});
        }
    }
    start_.clear();
    start_.shrink_to_fit();
    codec_ = std::move(codec);
    startMembers(dictionaryHeaderSize + dictionarySize_);
}

void ArchiveReader::startMembers(std::uint64_t firstOffset) {
    members_ = std::make_unique<MemberStream>(*codec_, *records_, firstOffset);
}

void ArchiveReader::finish() {
    if (!compression_.has_value()) {
        compression_ = ArchiveCompression::none;
        const std::string start = std::move(start_);
        start_.clear();
        records_->take(start);
    }
    if (readingDictionary_) {
        sink_.problem(
            {ProblemKind::cutShort, 0, 0, {}, "the input ends inside the zstd dictionary's frame"});
        readingDictionary_ = false;
    }
    if (members_ != nullptr) {
        members_->finish();
    } else {
        records_->finish();
    }
}

}  // namespace quorvel
