// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "byte_output.h"

namespace quorvel {

// Takes the chunks off a body sent with Transfer-Encoding: chunked, in pieces, writing their data
// to out. Some archivers store the body de-chunked under the original header, so the body is
// de-chunked only if its first line is a chunk's size line; otherwise it is taken as it stands.
// Where the framing breaks later, what follows the last good chunk goes out as it stands, from
// the byte where it broke: the page keeps every byte the archive holds, at the cost of a few
// bytes of framing in it.
class ChunkedDecoder {
  public:
    enum class Outcome { dechunking, takenAsItStands, broken, complete };

    explicit ChunkedDecoder(ByteOutput& out) : out_(out) {}

    void start();
    Outcome write(std::string_view bytes);
    // The body's end. A body that ends inside a chunk is broken: its chunks' data went out.
    Outcome finish();
    // Where the framing broke, in the body's bytes.
    std::uint64_t brokeAt() const { return brokeAt_; }

  private:
    enum class State { sizeLine, data, dataEnd, trailer, done, asItStands };

    void takeData(std::string_view& bytes);
    void takeDataEnd(std::string_view& bytes);
    void takeLine(std::string_view& bytes);
    void sizeLineEnds();
    void breakHere(std::string_view heldBytes);

    ByteOutput& out_;
    State state_ = State::sizeLine;
    Outcome outcome_ = Outcome::dechunking;
    bool firstLine_ = true;
    std::uint64_t chunkLeft_ = 0;
    std::uint64_t position_ = 0;  // body bytes taken so far
    std::uint64_t brokeAt_ = 0;
    std::string line_;  // the size or trailer line so far, its line break included once come
};

}  // namespace quorvel
