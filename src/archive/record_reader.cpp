// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "record_reader.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace quorvel {

namespace {

// Splits a decompressed archive, given in pieces of any size, into WARC records and passes the
// HTML pages among them to the sink. take() runs a state machine: line breaks between records, the
// WARC header, then an HTTP header, a page's body or content to skip, with remaining_ counting the
// content still to come. Where no record begins as expected, it scans for a line that starts with
// the magic. A broken or ended stream closes an open page, and quiet_ holds back further reports
// of lost places until a usable header is read.
constexpr std::string_view recordMagic = "WARC/";
// A header is a few hundred bytes; one longer than this is not a header, and holding it would
// cost what a streamed body does not.
constexpr std::size_t headerLimit = 256 * std::size_t{1024};

// Takes digits only, so a sign or an inner space fails. Nineteen digits are at most
// 9999999999999999999, which fits in 64 bits, so the sum cannot overflow. On failure length may
// hold a part: "12x" leaves 12.
bool readLength(std::string_view text, std::uint64_t& length) {
    text = trimmed(text);
    if (text.empty() || text.size() > 19) {
        return false;
    }
    length = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        length = length * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return true;
}

// Reads the three digits after the first space, or gives 0. In "HTTP/1.1 200 OK" the space is at 8
// and the digits at 9 to 11, so at ends at 12; "HTTP/1.1 20" ends at 11 and gives 0.
int statusOf(std::string_view statusLine) {
    const std::size_t space = statusLine.find(' ');
    if (space == std::string_view::npos) {
        return 0;
    }
    int status = 0;
    std::size_t at = space + 1;
    for (; at < statusLine.size() && at < space + 4; ++at) {
        if (statusLine[at] < '0' || statusLine[at] > '9') {
            return 0;
        }
        status = status * 10 + (statusLine[at] - '0');
    }
    return at == space + 4 ? status : 0;
}

}  // namespace

RecordReader::RecordReader(ArchiveSink& sink, bool leaveContentEncoding)
    : sink_(sink),
      leaveContentEncoding_(leaveContentEncoding),
      body_(sink, [this](ProblemKind kind, const std::string& message) { report(kind, message); }) {
}

// Takes bytes off the input and counts them in one step. The offsets reported and the comparison
// with lastEnd_ rely on position_ counting each byte consumed.
void RecordReader::advance(std::string_view& bytes, std::size_t count) {
    bytes.remove_prefix(count);
    position_ += count;
}

bool RecordReader::inRecord() const {
    return state_ != State::between && state_ != State::lost;
}

void RecordReader::report(ProblemKind kind, const std::string& message) {
    sink_.problem({kind, record_.offset, record_.streamOffset, record_.targetUri, message});
}

// For trouble outside a record: it gives the current place, as record_ would still describe an
// earlier one.
void RecordReader::reportHere(ProblemKind kind, const std::string& message) {
    sink_.problem({kind, hereOffset(), position_, {}, message});
}

// Each turn consumes bytes or changes the state, which is what ends the loop. A piece may end
// anywhere, so what a state needs later is kept in members.
void RecordReader::take(std::string_view bytes) {
    while (!bytes.empty()) {
        switch (state_) {
            case State::between:
                // Writers end a record with CR LF CR LF, some with one more or one fewer.
                while (!bytes.empty() && (bytes.front() == '\r' || bytes.front() == '\n')) {
                    advance(bytes, 1);
                }
                if (!bytes.empty()) {
                    startRecord();
                }
                break;
            case State::warcHeader:
                // Until the magic is complete, header_ holds its matched part, and the bytes are
                // checked one by one before lines are collected.
                if (header_.size() < recordMagic.size()) {
                    takeRecordStart(bytes);
                    break;
                }
                switch (collectHeader(bytes, bytes.size())) {
                    case HeaderStep::more:
                        break;
                    case HeaderStep::complete:
                        warcHeaderEnds();
                        break;
                    case HeaderStep::tooLong:
                        loseTrack(
                            "a WARC header longer than " + std::to_string(headerLimit) + " bytes",
                            false);
                        break;
                }
                break;
            case State::lost:
                takeLost(bytes);
                break;
            case State::httpHeader:
                switch (collectHeader(bytes, remaining_)) {
                    case HeaderStep::more:
                        // The record's content is used up without a blank line, so there is no
                        // body to go on to.
                        if (remaining_ == 0) {
                            report(ProblemKind::badHeader,
                                   "the HTTP header does not end before the record does");
                            recordEnds();
                        }
                        break;
                    case HeaderStep::complete:
                        httpHeaderEnds();
                        break;
                    case HeaderStep::tooLong:
                        report(ProblemKind::badHeader, "an HTTP header longer than " +
                                                           std::to_string(headerLimit) +
                                                           " bytes; the record is skipped");
                        state_ = State::skipBody;
                        break;
                }
                break;
            case State::skipBody:
            case State::pageBody:
                takeBody(bytes);
                break;
        }
    }
}

void RecordReader::startRecord() {
    state_ = State::warcHeader;
    header_.clear();
    record_ = PageInfo();
    record_.offset = hereOffset();
    record_.streamOffset = position_;
}

// Matches the magic byte by byte, with header_.size() as the count of bytes matched. On a mismatch
// it first asks whether the last record's content swallowed this one's start, and only then scans
// ahead.
void RecordReader::takeRecordStart(std::string_view& bytes) {
    while (!bytes.empty() && header_.size() < recordMagic.size()) {
        const char c = bytes.front();
        advance(bytes, 1);
        if (c != recordMagic[header_.size()]) {
            if (startFoundInLastContent(c)) {
                return;
            }
            if (!quiet_) {
                quiet_ = true;
                const std::string where = "no record begins at byte " +
                                          std::to_string(record_.streamOffset) +
                                          " of the decompressed archive";
                // The record before is named where there is one, since its length decided where
                // this one was expected.
                if (last_.has_value()) {
                    sink_.problem({ProblemKind::lostRecordStart, last_->offset, last_->streamOffset,
                                   last_->targetUri,
                                   where + ", after this record (its Content-Length may be off)"
                                           "; reading goes on at the next \"WARC/\" line"});
                } else {
                    sink_.problem({ProblemKind::lostRecordStart,
                                   record_.offset,
                                   record_.streamOffset,
                                   {},
                                   where + "; reading goes on at the next \"WARC/\" line"});
                }
            }
            state_ = State::lost;
            matched_ = 0;
            // The mismatched byte is already consumed; if it was a line feed, the next byte can
            // begin a record.
            atLineStart_ = c == '\n';
            return;
        }
        header_.push_back(c);
    }
    // The magic counts as part of the first line. From 0, a line break right after it would pass
    // for the blank line that ends a header.
    lineBytes_ = header_.size();
    lineStartsWithCr_ = false;
}

// Finds a record whose first bytes were counted into the content before it. If that content ends
// in a line break and "WAR", the mismatched byte is "C": start is "WARC" and into is 4 - 1 - 0 =
// 3. As start includes that byte and is at most 5 long, the overrun can be up to 4 bytes.
bool RecordReader::startFoundInLastContent(char mismatched) {
    // The content's tail joins these bytes only if nothing, not even a line break, was skipped
    // between them.
    if (!last_ || record_.streamOffset != lastEnd_) {
        return false;
    }
    const std::string seen = bodyTail_ + header_ + mismatched;
    const std::size_t lineStart = seen.rfind('\n');
    if (lineStart == std::string::npos) {
        return false;
    }
    const std::string_view start = std::string_view(seen).substr(lineStart + 1);
    if (start.empty() || start.size() > recordMagic.size() || !recordMagic.starts_with(start)) {
        return false;
    }
    const std::size_t into = start.size() - 1 - header_.size();
    sink_.problem({ProblemKind::lostRecordStart, last_->offset, last_->streamOffset,
                   last_->targetUri,
                   "its Content-Length runs " + std::to_string(into) +
                       " bytes into the next record, which is read from where it begins"});
    // position_ is already past the mismatched byte, so going back by the length of start gives
    // the record's first byte.
    matchPosition_ = position_ - start.size();
    matchOffset_ = compressed_ ? containerOffset_ : matchPosition_;
    if (start.size() < recordMagic.size()) {
        state_ = State::lost;  // the rest of "WARC/" is looked for there
        matched_ = start.size();
        return true;
    }
    headerFoundAtMatch();
    return true;
}

// Puts the reader where it would be had the magic been read in the usual way, but with the offsets
// noted at its first byte.
void RecordReader::headerFoundAtMatch() {
    state_ = State::warcHeader;
    header_.assign(recordMagic);
    record_ = PageInfo();
    record_.offset = matchOffset_;
    record_.streamOffset = matchPosition_;
    lineBytes_ = header_.size();
    lineStartsWithCr_ = false;
    matched_ = 0;
}

// Looks for the magic at line starts only. matched_ and atLineStart_ carry the search over from
// piece to piece.
void RecordReader::takeLost(std::string_view& bytes) {
    while (!bytes.empty()) {
        if (matched_ == 0 && !atLineStart_) {
            const void* const lineEnd = std::memchr(bytes.data(), '\n', bytes.size());
            if (lineEnd == nullptr) {
                advance(bytes, bytes.size());
                return;
            }
            advance(bytes,
                    static_cast<std::size_t>(static_cast<const char*>(lineEnd) - bytes.data()) + 1);
            atLineStart_ = true;
            continue;
        }
        const char c = bytes.front();
        if (c == recordMagic[matched_]) {
            // Noted at the first byte, as the rest of the magic may come in another piece or from
            // another member.
            if (matched_ == 0) {
                matchOffset_ = hereOffset();
                matchPosition_ = position_;
            }
            advance(bytes, 1);
            if (++matched_ == recordMagic.size()) {
                headerFoundAtMatch();
                return;
            }
            continue;
        }
        // The byte is not tried again as the start of a match: something stands before it on its
        // line, or it failed as the line's first byte.
        advance(bytes, 1);
        matched_ = 0;
        atLineStart_ = c == '\n';
    }
}

// Adds whole and partial lines to header_ until a blank line, taking no more than available, so an
// HTTP header cannot run into the next record. Bytes after the blank line stay in the input for
// the body.
RecordReader::HeaderStep RecordReader::collectHeader(std::string_view& bytes,
                                                     std::uint64_t available) {
    const std::string_view piece =
        bytes.substr(0, static_cast<std::size_t>(std::min<std::uint64_t>(available, bytes.size())));
    std::size_t at = 0;
    while (at < piece.size()) {
        const void* const found = std::memchr(piece.data() + at, '\n', piece.size() - at);
        const std::size_t lineEnd =
            found == nullptr
                ? piece.size()
                : static_cast<std::size_t>(static_cast<const char*>(found) - piece.data());
        if (lineEnd > at) {
            if (lineBytes_ == 0) {
                lineStartsWithCr_ = piece[at] == '\r';
            }
            lineBytes_ += lineEnd - at;
        }
        if (found == nullptr) {
            at = piece.size();
            break;
        }
        at = lineEnd + 1;
        // Blank is an empty line or a lone CR. The count is kept over pieces: with CR at the end
        // of one and LF at the start of the next, lineBytes_ is 1 and the header still ends.
        const bool blank = lineBytes_ == 0 || (lineBytes_ == 1 && lineStartsWithCr_);
        lineBytes_ = 0;
        if (blank) {
            header_.append(piece.substr(0, at));
            // Content-Length covers the HTTP header but not the WARC header, so only the former is
            // taken off.
            if (state_ == State::httpHeader) {
                remaining_ -= at;
            }
            advance(bytes, at);
            return HeaderStep::complete;
        }
        if (header_.size() + at > headerLimit) {
            break;
        }
    }
    if (header_.size() + at > headerLimit) {
        // The text is dropped, but its bytes still count, so the rest of the record can be skipped
        // exactly.
        header_.clear();
        if (state_ == State::httpHeader) {
            remaining_ -= at;
        }
        advance(bytes, at);
        return HeaderStep::tooLong;
    }
    header_.append(piece.substr(0, at));
    if (state_ == State::httpHeader) {
        remaining_ -= at;
    }
    advance(bytes, at);
    return HeaderStep::more;
}

// Reports once and starts the scan. atLineStart says whether the very next byte may begin a
// record; where it is false, the rest of the line is passed over first.
void RecordReader::loseTrack(const std::string& why, bool atLineStart) {
    report(ProblemKind::badHeader, why + "; reading goes on at the next \"WARC/\" line");
    state_ = State::lost;
    quiet_ = true;
    matched_ = 0;
    atLineStart_ = atLineStart;
    header_.clear();
}

void RecordReader::warcHeaderEnds() {
    // The tail belongs to one record's content; a record without content must not keep the one
    // before's.
    bodyTail_.clear();
    const bool wellFormed = fields_.read(header_);
    // The fields view header_, which is reused for the HTTP header, so what outlasts this header
    // is copied into strings.
    record_.targetUri = std::string(unbracketedUri(fields_.value("WARC-Target-URI")));
    record_.recordId = std::string(fields_.value("WARC-Record-ID"));
    record_.truncated = fields_.has("WARC-Truncated");
    record_.truncatedReason = std::string(fields_.value("WARC-Truncated"));
    if (!readLength(fields_.value("Content-Length"), remaining_)) {
        // The header has ended: the next record may begin on the next line.
        loseTrack("a WARC header without a Content-Length that can be read", true);
        return;
    }
    // A length was read, so the reader has its place again and a later loss is news.
    quiet_ = false;
    if (!wellFormed) {
        report(ProblemKind::badHeader, "the WARC header has a line that is not a field");
    }
    const std::string_view type = fields_.value("WARC-Type");
    const std::string_view contentType = fields_.value("Content-Type");
    // Content is skipped unless a case below finds something to read in it.
    state_ = State::skipBody;
    if (equalsIgnoringCase(type, "response")) {
        // A response record holds an HTTP response, except where its Content-Type says it
        // holds something else (Heritrix's DNS answers, for one).
        if (contentType.empty() ||
            equalsIgnoringCase(mediaTypeOf(contentType), "application/http")) {
            state_ = State::httpHeader;
            // type and contentType view this buffer and are not used after this point.
            header_.clear();
            lineBytes_ = 0;
        } else if (isHtmlContentType(contentType)) {
            startPage(contentType, false, {});
        }
    } else if (equalsIgnoringCase(type, "resource") && isHtmlContentType(contentType)) {
        startPage(contentType, false, {});
    }
    // With no content, no later byte would end the record. A page is still begun and ended, just
    // empty.
    if (remaining_ == 0) {
        recordEnds();
    }
}

void RecordReader::httpHeaderEnds() {
    const std::string_view statusLine = firstLine(header_);
    if (statusLine.substr(0, 5) != "HTTP/") {
        report(ProblemKind::badHeader, "the response record holds no HTTP status line");
        state_ = State::skipBody;
    } else {
        fields_.read(header_);
        const std::string_view contentType = fields_.value("Content-Type");
        // Stays so for a response that is not HTML.
        state_ = State::skipBody;
        if (isHtmlContentType(contentType)) {
            record_.httpStatus = statusOf(statusLine);
            startPage(contentType, listHasToken(fields_.value("Transfer-Encoding"), "chunked"),
                      fields_.value("Content-Encoding"));
        }
    }
    if (remaining_ == 0) {
        recordEnds();
    }
}

// Chunking is undone here in either mode. If encodings are to be left, the body goes to the sink
// still encoded and record_.contentEncoding names the coding, also one that is unknown; otherwise
// that field is empty.
void RecordReader::startPage(std::string_view contentType, bool chunked,
                             std::string_view contentEncoding) {
    record_.contentType = std::string(contentType);
    record_.charset = charsetOf(contentType);
    state_ = State::pageBody;
    const bool left =
        leaveContentEncoding_ && contentCodingOf(contentEncoding) != ContentCoding::identity;
    record_.contentEncoding = left ? std::string(trimmed(contentEncoding)) : std::string();
    // The page begins first, because starting the body may already report an unknown coding.
    sink_.pageBegins(record_);
    // The encoding's name is copied by the body before header_ is used again.
    body_.start(chunked, left ? std::string_view() : contentEncoding);
}

void RecordReader::takeBody(std::string_view& bytes) {
    // The smaller is taken in 64 bits before the cast, so a huge Content-Length is not cut down.
    const std::size_t count =
        static_cast<std::size_t>(std::min<std::uint64_t>(remaining_, bytes.size()));
    if (state_ == State::pageBody) {
        body_.write(bytes.substr(0, count));
    }
    // The content's last bytes, where a Content-Length too long leaves the next record's start.
    bodyTail_.append(
        bytes.substr(count - std::min(count, kTailBytes), std::min(count, kTailBytes)));
    if (bodyTail_.size() > kTailBytes) {
        bodyTail_.erase(0, bodyTail_.size() - kTailBytes);
    }
    advance(bytes, count);
    remaining_ -= count;
    if (remaining_ == 0) {
        recordEnds();
    }
}

void RecordReader::recordEnds() {
    if (state_ == State::pageBody) {
        // A record marked as truncated may stop early without a report. The body is finished
        // before the page ends, as its last check can still report.
        body_.finish(record_.truncated);
        sink_.pageEnds();
    }
    // Kept for when the next record does not begin here: it is named in the report, and its end is
    // compared with that record's start.
    last_ = LastRecord{record_.offset, record_.streamOffset, record_.targetUri};
    lastEnd_ = position_;
    state_ = State::between;
    header_.clear();
}

// Called when the bytes that follow do not continue those before. An open page is closed as cut
// short, and the next bytes are expected to begin a record; if they do not, that is not reported,
// being a result of this break.
void RecordReader::streamBroken(ProblemKind kind, const std::string& message) {
    if (inRecord()) {
        report(kind, message + "; the record is cut short there");
        if (state_ == State::pageBody) {
            body_.finish(true);
            sink_.pageEnds();
        }
    } else if (!quiet_) {
        reportHere(kind, message);
    }
    state_ = State::between;
    header_.clear();
    quiet_ = true;
}

void RecordReader::finish() {
    if (!inRecord()) {
        return;
    }
    // remaining_ is set only when the WARC header has ended, so before that there is no count to
    // give.
    if (state_ == State::warcHeader) {
        report(ProblemKind::cutShort, "the input ends inside a record's header");
    } else {
        report(ProblemKind::cutShort,
               "the input ends " + std::to_string(remaining_) + " bytes before the record's end");
    }
    if (state_ == State::pageBody) {
        // Passed as cut short, since the report above already covers what the body lacks.
        body_.finish(true);
        sink_.pageEnds();
    }
    state_ = State::between;
}

}  // namespace quorvel
