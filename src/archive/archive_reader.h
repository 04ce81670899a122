// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "archive_sink.h"

namespace quorvel {

enum class ArchiveCompression { none, gzip, zstd };

class MemberCodec;
class MemberStream;
class RecordReader;

// Reads a web archive (WARC/1.1, 1.0 or 0.18; uncompressed, gzip with a member for each record
// or one for the whole file, or zstd with or without a dictionary) from its file's bytes, given
// in pieces of any size, and sends its HTML pages to the sink: response records whose HTTP
// response is text/html or application/xhtml+xml, and resource records of those types. A page's
// bytes are its HTTP body, de-chunked and decoded; they are the same whatever the pieces, and
// are passed on as they come, so a page costs only its headers in memory. Damage is reported to
// the sink and reading goes on at the next record that can be found.
class ArchiveReader {
  public:
    // With leaveContentEncoding, a page's body comes de-chunked but still as its Content-Encoding
    // has it (PageInfo::contentEncoding), so that a thread of the sink's can decode it.
    explicit ArchiveReader(ArchiveSink& sink, bool leaveContentEncoding = false);
    ~ArchiveReader();
    ArchiveReader(const ArchiveReader&) = delete;
    ArchiveReader& operator=(const ArchiveReader&) = delete;
    ArchiveReader(ArchiveReader&&) = delete;
    ArchiveReader& operator=(ArchiveReader&&) = delete;

    void feed(std::string_view bytes);
    // The end of the input: a record, member or frame still open is reported as cut short.
    void finish();

    // Known from the file's first four bytes on.
    std::optional<ArchiveCompression> compression() const { return compression_; }

  private:
    void takeStart(std::string_view& bytes);
    void takeDictionary(std::string_view& bytes);
    void startMembers(std::uint64_t firstOffset);
    void takeContent(std::string_view bytes);

    ArchiveSink& sink_;
    std::unique_ptr<RecordReader> records_;
    std::unique_ptr<MemberCodec> codec_;
    std::unique_ptr<MemberStream> members_;
    std::optional<ArchiveCompression> compression_;
    std::string start_;  // the first bytes, until they say what the file is
    bool readingDictionary_ = false;
    std::uint64_t dictionarySize_ = 0;
    std::uint64_t dictionaryTaken_ = 0;
};

// Whether a file whose first bytes these are is a WARC, and compressed how: its start is
// decompressed as far as these bytes go, and must begin with "WARC/" and a digit. Give 64 KB or
// the whole file if shorter; a zstd file that begins with a dictionary larger than the bytes
// given is taken for a WARC by its dictionary frame's magic, which only WARCs use.
std::optional<ArchiveCompression> warcCompressionOf(std::string_view firstBytes);

}  // namespace quorvel
