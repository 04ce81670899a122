// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "byte_output.h"
#include "content_decoder.h"

namespace quorvel {

// A page's body undone of its Content-Encoding by the thread that scans it, where the archive's
// reader left it so (ArchiveReader's leaveContentEncoding), so that the reading thread does not
// inflate it too: the same bytes, and the same words for what does not decode, as the reader
// gives when it decodes a body itself.
class PageContentDecoder {
  public:
    using Output = std::function<void(std::string_view)>;
    PageContentDecoder(std::string_view contentEncoding, Output out);

    void write(std::string_view bytes);
    // The body's end; cutShort where the record is known to stop early. What did not decode,
    // in order (none where all did).
    std::vector<std::string> finish(bool cutShort);

  private:
    class ToOutput : public ByteOutput {
      public:
        explicit ToOutput(Output out) : out_(std::move(out)) {}
        void write(std::string_view bytes) override {
            if (!bytes.empty()) {
                out_(bytes);
            }
        }

      private:
        Output out_;
    };
    void note(ContentDecoder::Outcome outcome);

    ToOutput out_;
    ContentDecoder decoder_;
    std::string codingName_;
    ContentDecoder::Outcome outcome_ = ContentDecoder::Outcome::decoding;
    bool stopped_ = false;
    std::vector<std::string> problems_;
};

}  // namespace quorvel
