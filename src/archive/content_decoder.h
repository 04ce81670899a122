// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "byte_output.h"

namespace quorvel {

enum class ContentCoding { identity, gzip, deflate, brotli, zstd, unknown };

// The coding a Content-Encoding value names: identity where it is empty or names only identity;
// unknown where it names a coding not decoded here, or more than one.
ContentCoding contentCodingOf(std::string_view contentEncoding);

// Decodes an HTTP body in pieces as its Content-Encoding says, writing what it decodes to out.
// A body that fails to decode before anything came out of it is taken as it stands (archives
// hold bodies already decoded under their original headers): the bytes held until then and all
// that follow go out unchanged. A body that fails later stops there.
class ContentDecoder {
  public:
    enum class Outcome { decoding, takenAsItStands, failed };

    explicit ContentDecoder(ByteOutput& out);
    ~ContentDecoder();
    ContentDecoder(const ContentDecoder&) = delete;
    ContentDecoder& operator=(const ContentDecoder&) = delete;
    ContentDecoder(ContentDecoder&&) = delete;
    ContentDecoder& operator=(ContentDecoder&&) = delete;

    void start(ContentCoding coding);
    // What became of the body so far; failure() says why, once not decoding.
    Outcome write(std::string_view bytes);
    // The body's end: what is still held is decoded, and, where checkEnd says so, a stream that
    // has not ended fails here (unless nothing came out of it).
    Outcome finish(bool checkEnd);
    const std::string& failure() const { return failure_; }

  private:
    struct Codecs;

    void decodeBlock();
    void decode(std::string_view bytes);
    void inflate(std::string_view bytes);
    void keepTail(std::string_view taken);
    void unbrotli(std::string_view bytes);
    void unzstd(std::string_view bytes);
    void fail(std::string why);
    void emit(std::size_t produced);

    ByteOutput& out_;
    std::unique_ptr<Codecs> codecs_;
    ContentCoding coding_ = ContentCoding::identity;
    Outcome outcome_ = Outcome::decoding;
    bool producedAny_ = false;
    bool streamEnded_ = false;   // the compressed stream is complete, as far as it has come
    bool ignoringRest_ = false;  // bytes after the stream's end, which are left
    // The body's first bytes, kept until something decodes out of them, and the piece being
    // decoded, given as they stand if it fails first.
    std::string held_;
    std::string_view current_;
    std::string block_;  // the body's bytes until they make a block
    std::string tail_;   // the last bytes inflated, for what ISA-L gives back at a member's end
    std::string failure_;
};

}  // namespace quorvel
