// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "archive_sink.h"
#include "header_fields.h"
#include "page_body.h"

namespace quorvel {

// Finds the records in an archive's decompressed bytes, given in pieces of any size, and sends
// the HTML pages among them to the sink. Only headers are held; bodies pass through as they
// come, and the bodies of other records are only counted past.
class RecordReader {
  public:
    RecordReader(ArchiveSink& sink, bool leaveContentEncoding);

    // Offsets in problems and pages are those of the containers (gzip members, zstd frames) the
    // records begin in, once this is set: each container's start is given before its bytes.
    void setCompressed(bool compressed) { compressed_ = compressed; }
    void containerBegins(std::uint64_t fileOffset) { containerOffset_ = fileOffset; }

    void take(std::string_view bytes);
    // The decompression lost what should have come here: the record being read is cut short,
    // and the next record is looked for in what comes next, without a problem of its own.
    void streamBroken(ProblemKind kind, const std::string& message);
    void finish();

  private:
    enum class State { between, warcHeader, lost, httpHeader, skipBody, pageBody };
    enum class HeaderStep { more, complete, tooLong };

    std::uint64_t hereOffset() const { return compressed_ ? containerOffset_ : position_; }
    void advance(std::string_view& bytes, std::size_t count);
    void startRecord();
    void takeRecordStart(std::string_view& bytes);
    void takeLost(std::string_view& bytes);
    // Whether the record that should begin here began a few bytes back, inside the last one's
    // content; if so the reading goes on in it.
    bool startFoundInLastContent(char mismatched);
    // A record's "WARC/" matched at matchOffset_ and matchPosition_: its header is read on.
    void headerFoundAtMatch();
    HeaderStep collectHeader(std::string_view& bytes, std::uint64_t available);
    void warcHeaderEnds();
    void httpHeaderEnds();
    void startPage(std::string_view contentType, bool chunked, std::string_view contentEncoding);
    void takeBody(std::string_view& bytes);
    void recordEnds();
    void loseTrack(const std::string& why, bool atLineStart);
    void report(ProblemKind kind, const std::string& message);
    void reportHere(ProblemKind kind, const std::string& message);
    bool inRecord() const;

    ArchiveSink& sink_;
    bool leaveContentEncoding_;
    PageBody body_;
    HeaderFields fields_;
    bool compressed_ = false;
    std::uint64_t containerOffset_ = 0;
    std::uint64_t position_ = 0;  // decompressed bytes taken so far
    State state_ = State::between;

    PageInfo record_;              // the record being read (a page's info once it is one)
    std::uint64_t remaining_ = 0;  // of the record's content block
    // The last record read to its end, which bytes that are no record follow.
    struct LastRecord {
        std::uint64_t offset;
        std::uint64_t streamOffset;
        std::string targetUri;
    };
    std::optional<LastRecord> last_;
    std::uint64_t lastEnd_ = 0;  // where it ended
    static constexpr std::size_t kTailBytes = 16;
    std::string bodyTail_;  // its content's last bytes

    std::string header_;
    std::uint64_t lineBytes_ = 0;  // of the header's current line
    bool lineStartsWithCr_ = false;

    // The search for "WARC/" at a line's start after losing track of the records.
    bool quiet_ = false;  // the loss is already reported
    std::size_t matched_ = 0;
    bool atLineStart_ = false;
    std::uint64_t matchOffset_ = 0;
    std::uint64_t matchPosition_ = 0;
};

}  // namespace quorvel
