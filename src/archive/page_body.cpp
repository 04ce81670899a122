// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "page_body.h"

#include <utility>

#include "header_fields.h"

namespace quorvel {

// Takes an HTTP body through de-chunking and content decoding and hands the result to the sink,
// leaving out empty pieces. Chunked bytes go to chunks_, whose output comes back through
// toDecoder_ into decode(); an unchunked body enters there directly, and a body with neither
// coding skips both stages. start() resets the state for a body, write() takes its pieces and
// finish() checks its end. Each stage remembers its last outcome so that a lasting problem is
// reported once.
void PageBody::ToSink::write(std::string_view bytes) {
    if (!bytes.empty()) {
        sink_.pageBytes(bytes);
    }
}

// The adapters are declared before the decoders that write to them. toDecoder_ refers back to this
// object, which must therefore stay at its address.
PageBody::PageBody(ArchiveSink& sink, Report report)
    : sink_(sink),
      report_(std::move(report)),
      toSink_(sink),
      toDecoder_(*this),
      decoder_(toSink_),
      chunks_(toDecoder_) {}

void PageBody::start(bool chunked, std::string_view contentEncoding) {
    const ContentCoding coding = contentCodingOf(contentEncoding);
    codingName_ = std::string(trimmed(contentEncoding));
    chunked_ = chunked;
    plain_ = !chunked && coding == ContentCoding::identity;
    stopped_ = false;
    chunks_.start();
    chunkOutcome_ = ChunkedDecoder::Outcome::dechunking;
    decodeOutcome_ = ContentDecoder::Outcome::decoding;
    decoder_.start(coding);
    // Reported before any byte comes. The outcome was reset above, so this counts as a change.
    if (coding == ContentCoding::unknown) {
        noteDecoding(ContentDecoder::Outcome::takenAsItStands);
    }
}

void PageBody::write(std::string_view bytes) {
    if (plain_) {
        if (!bytes.empty()) {
            sink_.pageBytes(bytes);
        }
        return;
    }
    if (stopped_) {
        return;
    }
    if (chunked_) {
        noteChunks(chunks_.write(bytes), false);
        return;
    }
    decode(bytes);
}

void PageBody::decode(std::string_view bytes) {
    // One write to chunks_ may lead here several times, and decoding may fail at an earlier one of
    // them.
    if (!stopped_) {
        noteDecoding(decoder_.write(bytes));
    }
}

void PageBody::noteDecoding(ContentDecoder::Outcome outcome) {
    if (outcome == decodeOutcome_) {
        return;
    }
    decodeOutcome_ = outcome;
    report_(ProblemKind::badContentEncoding,
            "Content-Encoding \"" + codingName_ + "\": " + decoder_.failure());
    if (outcome == ContentDecoder::Outcome::failed) {
        stopped_ = true;
    }
}

void PageBody::noteChunks(ChunkedDecoder::Outcome outcome, bool cutShort) {
    if (outcome == chunkOutcome_) {
        return;
    }
    chunkOutcome_ = outcome;
    if (outcome != ChunkedDecoder::Outcome::broken || cutShort) {
        return;
    }
    report_(ProblemKind::badChunks, "the chunked framing breaks at byte " +
                                        std::to_string(chunks_.brokeAt()) +
                                        " of the body; what follows is taken as it stands");
}

void PageBody::finish(bool cutShort) {
    if (plain_ || stopped_) {
        return;
    }
    if (chunked_) {
        const ChunkedDecoder::Outcome outcome = chunks_.finish();
        // A break first seen at the end means that the body stopped inside a chunk. Storing the
        // outcome before noteChunks() is called keeps that from reporting a broken framing as
        // well.
        if (outcome == ChunkedDecoder::Outcome::broken && chunkOutcome_ != outcome && !cutShort) {
            chunkOutcome_ = outcome;
            report_(ProblemKind::badChunks, "the chunked body ends inside a chunk");
        }
        noteChunks(outcome, cutShort);
    }
    if (!stopped_) {
        noteDecoding(decoder_.finish(!cutShort));
    }
}

}  // namespace quorvel
