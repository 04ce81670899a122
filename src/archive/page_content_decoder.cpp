// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "page_content_decoder.h"

#include <utility>

#include "header_fields.h"

namespace quorvel {

// Runs a body through a content decoder into a callback and gathers messages about what does not
// decode. write() and finish() give the decoder's outcome to note(), which adds a message when it
// changes and stops the decoding when it failed. finish() moves the messages out, so it is the
// last call.
PageContentDecoder::PageContentDecoder(std::string_view contentEncoding, Output out)
    : out_(std::move(out)), decoder_(out_), codingName_(trimmed(contentEncoding)) {
    const ContentCoding coding = contentCodingOf(contentEncoding);
    decoder_.start(coding);
    if (coding == ContentCoding::unknown) {
        note(ContentDecoder::Outcome::takenAsItStands);
    }
}

void PageContentDecoder::write(std::string_view bytes) {
    if (!stopped_) {
        note(decoder_.write(bytes));
    }
}

std::vector<std::string> PageContentDecoder::finish(bool cutShort) {
    if (!stopped_) {
        note(decoder_.finish(!cutShort));
    }
    return std::move(problems_);
}

void PageContentDecoder::note(ContentDecoder::Outcome outcome) {
    // An outcome that lasts over many pieces gives one message.
    if (outcome == outcome_) {
        return;
    }
    outcome_ = outcome;
    problems_.push_back("Content-Encoding \"" + codingName_ + "\": " + decoder_.failure());
    if (outcome == ContentDecoder::Outcome::failed) {
        stopped_ = true;
    }
}

}  // namespace quorvel
