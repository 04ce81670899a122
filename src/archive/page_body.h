// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "archive_sink.h"
#include "byte_output.h"
#include "chunked_decoder.h"
#include "content_decoder.h"

namespace quorvel {

// A page's HTTP body on its way to the sink: de-chunked, then decoded, as its headers say. A
// body that cannot be decoded past some point stops there; the record's reader still ends the
// page.
class PageBody {
  public:
    using Report = std::function<void(ProblemKind, const std::string&)>;

    PageBody(ArchiveSink& sink, Report report);

    void start(bool chunked, std::string_view contentEncoding);
    void write(std::string_view bytes);
    // The body's end, checked for a chunked or compressed stream that stops early unless the
    // record is known to be cut short.
    void finish(bool cutShort);

  private:
    class ToSink : public ByteOutput {
      public:
        explicit ToSink(ArchiveSink& sink) : sink_(sink) {}
        void write(std::string_view bytes) override;

      private:
        ArchiveSink& sink_;
    };
    class ToDecoder : public ByteOutput {
      public:
        explicit ToDecoder(PageBody& body) : body_(body) {}
        void write(std::string_view bytes) override { body_.decode(bytes); }

      private:
        PageBody& body_;
    };

    void decode(std::string_view bytes);
    void noteDecoding(ContentDecoder::Outcome outcome);
    void noteChunks(ChunkedDecoder::Outcome outcome, bool cutShort);

    ArchiveSink& sink_;
    Report report_;
    ToSink toSink_;
    ToDecoder toDecoder_;
    ContentDecoder decoder_;
    ChunkedDecoder chunks_;
    bool chunked_ = false;
    bool plain_ = true;  // neither chunked nor encoded: straight to the sink
    bool stopped_ = false;
    ChunkedDecoder::Outcome chunkOutcome_ = ChunkedDecoder::Outcome::dechunking;
    ContentDecoder::Outcome decodeOutcome_ = ContentDecoder::Outcome::decoding;
    std::string codingName_;
};

}  // namespace quorvel
