// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "member_codec.h"
#include "record_reader.h"

namespace quorvel {

// Decompresses an archive made of members (one gzip member or zstd frame for each record, or one
// for the whole file), in pieces of any size, and hands the bytes to the records' reader with the
// offset of the member they come from. A member that fails is reported and left: reading goes
// on at the next member, looked for by its magic from the second byte of the one that failed, so
// that a member cut short loses nothing of the next. That holds for members of up to a megabyte;
// for a longer one the search begins where the failure was found.
class MemberStream {
  public:
    // firstOffset: where in the file the members begin (after a dictionary's frame).
    MemberStream(MemberCodec& codec, RecordReader& records, std::uint64_t firstOffset);

    void feed(std::string_view bytes);
    void finish();

  private:
    // Bytes given again after a failure, ahead of what was still to come.
    struct Replay {
        std::string bytes;
        std::uint64_t offset;
        std::size_t at = 0;
    };
    struct Segment {
        std::string_view bytes;
        std::uint64_t offset;
        std::size_t& at;
    };

    void workBlock(std::string_view block, std::uint64_t blockOffset);
    // Works through the segment until it is used up (true) or a replay is to go first (false).
    bool work(const Segment& segment);
    bool search(const Segment& segment);
    bool decompress(const Segment& segment);
    void beginMember(std::uint64_t offset);
    void leaveSegment(const Segment& segment);
    void keepTail(std::string_view taken);
    void fail(const Segment& segment, std::size_t errorAt, const std::string& why);

    MemberCodec& codec_;
    RecordReader& records_;
    std::vector<char> output_;
    std::deque<Replay> replays_;  // the last is worked through first
    std::uint64_t offset_;        // of the next byte fed
    std::string pending_;         // the start of a block, until the rest of it comes
    bool inMember_ = false;
    bool searching_ = false;
    std::uint64_t memberStart_ = 0;
    std::size_t memberAt_ = 0;  // where the member's bytes begin in the segment being worked
    std::string retained_;      // the member's bytes of the segments before
    std::string tail_;          // the last bytes the codec took, for what it gives back
    bool retainedAll_ = true;
    std::size_t magicMatched_ = 0;
    std::uint64_t candidateOffset_ = 0;
};

}  // namespace quorvel
