// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvel {

// What an archive's reader tells of one HTML page it found.
struct PageInfo {
    // Where a reader of the file seeks to read the record again: the record's first byte in an
    // uncompressed archive, the start of the gzip member or zstd frame the record begins in in
    // a compressed one (the record's own member, where each record has one).
    std::uint64_t offset = 0;
    // The record's first byte in the archive's decompressed bytes.
    std::uint64_t streamOffset = 0;
    std::string targetUri;  // WARC-Target-URI, without the angle brackets some writers add
    std::string recordId;   // WARC-Record-ID, as written
    // The HTTP response's Content-Type (a resource record's own, from its WARC header), and the
    // charset parameter of it, empty where there is none.
    std::string contentType;
    std::string charset;
    int httpStatus = 0;  // 0 for a resource record
    // The body's Content-Encoding, where the reader was asked to leave it to the sink (an
    // ArchiveReader made with leaveContentEncoding): the bytes the sink gets are still so
    // encoded, and PageContentDecoder undoes it. Empty otherwise, or for none.
    std::string contentEncoding;
    // The record has WARC-Truncated: its writer stored only the start of the page, for the
    // reason the field gives (length, time, disconnect...). What was stored is harvested.
    bool truncated = false;
    std::string truncatedReason;
};

enum class ProblemKind {
    // A gzip member or zstd frame that does not decompress; reading goes on at the next one.
    badCompression,
    // The input ends inside a record (or inside a gzip member or zstd frame).
    cutShort,
    // Bytes where a record should begin: a Content-Length that is off, or garbage; reading goes
    // on at the next "WARC/" that begins a line.
    lostRecordStart,
    // A WARC or HTTP header that cannot be read, or is longer than a header may be.
    badHeader,
    // A body whose Content-Encoding does not decode.
    badContentEncoding,
    // A chunked body whose framing breaks.
    badChunks,
};

struct ArchiveProblem {
    ProblemKind kind = ProblemKind::badHeader;
    // The record the problem is in (as PageInfo's offsets), or where the reader was when it is in
    // none; targetUri is empty then, or when the record has none.
    std::uint64_t offset = 0;
    std::uint64_t streamOffset = 0;
    std::string targetUri;
    std::string message;
};

// Where an archive's reader sends what it finds. A page comes as pageBegins, its bytes in any
// number of pageBytes calls (views valid only during the call), and pageEnds. A page whose body
// fails before its end gets the problem first and then pageEnds, so that pageEnds always closes
// what pageBegins opened; a problem outside a page comes on its own.
class ArchiveSink {
  public:
    virtual ~ArchiveSink() = default;
    virtual void pageBegins(const PageInfo& page) = 0;
    virtual void pageBytes(std::string_view bytes) = 0;
    virtual void pageEnds() = 0;
    virtual void problem(const ArchiveProblem& problem) = 0;

  protected:
    ArchiveSink() = default;
    ArchiveSink(const ArchiveSink&) = default;
    ArchiveSink& operator=(const ArchiveSink&) = default;
    ArchiveSink(ArchiveSink&&) = default;
    ArchiveSink& operator=(ArchiveSink&&) = default;
};

}  // namespace quorvel
