// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "member_stream.h"

#include <algorithm>
#include <cstring>

namespace quorvel {

namespace {

// Cuts the incoming file into aligned blocks, drives the codec through them member by member and
// passes the output to the record reader. Bytes that must be worked again are put on a stack of
// replays, whose top is worked before the current block goes on. A member's compressed bytes are
// retained up to a limit, so that a failure can be followed by a search from just after its start.
// The segment's position is shared by reference, so an interrupted block resumes where it stopped.
// finish() comes after the last feed(), as it works the partial block still held.
constexpr std::size_t outputSize = 256 * std::size_t{1024};
constexpr std::size_t retainedLimit = 1024 * std::size_t{1024};
constexpr std::uint64_t blockSize = 128 * std::size_t{1024};
// A codec reads at most this far ahead.
constexpr std::size_t tailSize = 16;

}  // namespace

MemberStream::MemberStream(MemberCodec& codec, RecordReader& records, std::uint64_t firstOffset)
    : codec_(codec), records_(records), output_(outputSize), offset_(firstOffset) {
    // Told before the first byte comes, so that the reader gives offsets of members in the file
    // and not positions in the decompressed bytes.
    records_.setCompressed(true);
    records_.containerBegins(firstOffset);
}

void MemberStream::feed(std::string_view bytes) {
    // The codec gets the file in blocks that end at multiples of blockSize in the file, whatever
    // the pieces: ISA-L finds some damage sooner or later as its input comes, and what is read
    // must not depend on that. Pieces that hold whole blocks are not copied.
    while (!bytes.empty()) {
        // pending_ holds the bytes just before offset_, all of one block. With a first offset of
        // 200000 the first block ends at 262144, so 62144 bytes are missing; later blocks are
        // whole ones of 131072 bytes.
        const std::uint64_t blockStart = offset_ - pending_.size();
        const std::uint64_t blockEnd = (blockStart / blockSize + 1) * blockSize;
        const auto missing = static_cast<std::size_t>(blockEnd - offset_);
        if (pending_.empty() && bytes.size() >= missing) {
            workBlock(bytes.substr(0, missing), blockStart);
        } else {
            pending_.append(bytes.substr(0, missing));
            if (pending_.size() == blockEnd - blockStart) {
                workBlock(pending_, blockStart);
                pending_.clear();
            }
        }
        const std::size_t taken = std::min(missing, bytes.size());
        offset_ += taken;
        bytes.remove_prefix(taken);
    }
}

void MemberStream::workBlock(std::string_view block, std::uint64_t blockOffset) {
    std::size_t at = 0;
    // The piece refers to at, so what was consumed is remembered while replays are worked in
    // between.
    const Segment piece{block, blockOffset, at};
    for (;;) {
        if (replays_.empty()) {
            if (work(piece)) {
                return;
            }
            continue;
        }
        // The segment views this entry and moves its at, while work() may push another replay. A
        // deque keeps references to its elements valid on push_back; a vector would not. When
        // work() returns true nothing was pushed, so the entry popped is this one.
        Replay& replay = replays_.back();
        if (work({replay.bytes, replay.offset, replay.at})) {
            replays_.pop_back();
        }
    }
}

bool MemberStream::work(const Segment& segment) {
    // A member carried over from an earlier segment continues at the current position; what came
    // before is in retained_.
    if (inMember_) {
        memberAt_ = segment.at;
    }
    while (segment.at < segment.bytes.size()) {
        const bool goOn = searching_ ? search(segment) : decompress(segment);
        if (!goOn) {
            return false;
        }
    }
    leaveSegment(segment);
    return true;
}

// Copies the open member's part of this segment, because the view will not be there when a later
// failure needs the bytes. Past the limit the copy is dropped for the rest of the member, and a
// failure then searches from where it was found.
void MemberStream::leaveSegment(const Segment& segment) {
    if (!inMember_ || !retainedAll_) {
        return;
    }
    const std::string_view memberBytes = segment.bytes.substr(memberAt_, segment.at - memberAt_);
    if (retained_.size() + memberBytes.size() > retainedLimit) {
        retainedAll_ = false;
        retained_.clear();
        retained_.shrink_to_fit();
        return;
    }
    retained_.append(memberBytes);
}

// A match may run over several segments: magicMatched_ counts the bytes matched so far and
// candidateOffset_ keeps where in the file the first one was.
bool MemberStream::search(const Segment& segment) {
    const std::string_view magic = codec_.magic();
    const std::string_view bytes = segment.bytes;
    std::size_t at = segment.at;
    while (at < bytes.size()) {
        if (magicMatched_ == 0) {
            const void* const found = std::memchr(bytes.data() + at, magic[0], bytes.size() - at);
            if (found == nullptr) {
                at = bytes.size();
                break;
            }
            at = static_cast<std::size_t>(static_cast<const char*>(found) - bytes.data());
            candidateOffset_ = segment.offset + at;
            magicMatched_ = 1;
            ++at;
            continue;
        }
        if (bytes[at] == magic[magicMatched_]) {
            ++at;
            if (++magicMatched_ == magic.size()) {
                // The magic may have come over several pieces: it is given again whole, as the
                // member's start, and the member goes on after it.
                magicMatched_ = 0;
                searching_ = false;
                segment.at = at;
                replays_.push_back({std::string(magic), candidateOffset_, 0});
                return false;
            }
            continue;
        }
        // The byte that did not fit is not skipped but tried again as a first byte: of two first
        // bytes in a row, the second becomes the candidate.
        magicMatched_ = 0;
    }
    segment.at = at;
    return true;
}

// Clearing the tail keeps bytes of the member before from being given back for this one. The
// reader learns the new offset before it gets output from this member.
void MemberStream::beginMember(std::uint64_t offset) {
    codec_.beginMember();
    inMember_ = true;
    memberStart_ = offset;
    tail_.clear();
    retained_.clear();
    retainedAll_ = true;
    records_.containerBegins(offset);
}

bool MemberStream::decompress(const Segment& segment) {
    if (!inMember_) {
        beginMember(segment.offset + segment.at);
        memberAt_ = segment.at;
    }
    for (;;) {
        const MemberCodec::Step step =
            codec_.step(segment.bytes.substr(segment.at), output_.data(), output_.size());
        keepTail(segment.bytes.substr(segment.at, step.consumed));
        segment.at += step.consumed;
        // Output that came before an error is handed on first, so the reader has what could be
        // decoded when it hears of the failure.
        if (step.produced > 0) {
            records_.take(std::string_view(output_.data(), step.produced));
        }
        if (!step.error.empty()) {
            fail(segment, segment.at,
                 "the " + std::string(codec_.memberName()) + " at offset " +
                     std::to_string(memberStart_) + " does not decompress (" + step.error + ")");
            return false;
        }
        if (step.memberEnds) {
            inMember_ = false;
            // With a segment at offset 131072, nothing of it consumed and 3 bytes given back, the
            // replay begins at 131069. It is worked before the rest of the segment, which keeps
            // the bytes in file order.
            if (step.givenBack > 0 && step.givenBack <= tail_.size()) {
                // The next member began in bytes taken before: they are given again, first.
                replays_.push_back({tail_.substr(tail_.size() - step.givenBack),
                                    segment.offset + segment.at - step.givenBack, 0});
                tail_.clear();
                return false;
            }
            return true;
        }
        // A full output buffer may mean that the codec holds more, so it is called again even with
        // no input left.
        if (segment.at == segment.bytes.size() && step.produced < output_.size()) {
            return true;
        }
    }
}

// Keeps the last 16 bytes taken, over any number of steps: 10 held and 9 new make 19, and the
// first 3 go.
void MemberStream::keepTail(std::string_view taken) {
    if (taken.size() >= tailSize) {
        tail_.assign(taken.substr(taken.size() - tailSize));
        return;
    }
    tail_.append(taken);
    if (tail_.size() > tailSize) {
        tail_.erase(0, tail_.size() - tailSize);
    }
}

// Ends the record in the reader, then sets up the search. The replay leaves out the member's first
// byte; otherwise its own magic would be found again without end. For a member at 1000 with 300
// bytes retained and 50 in this segment, 349 bytes are replayed from 1001, after which the search
// goes on at errorAt.
void MemberStream::fail(const Segment& segment, std::size_t errorAt, const std::string& why) {
    records_.streamBroken(ProblemKind::badCompression, why);
    inMember_ = false;
    searching_ = true;
    magicMatched_ = 0;
    segment.at = errorAt;
    if (retainedAll_) {
        std::string again = std::move(retained_);
        again.append(segment.bytes.substr(memberAt_, errorAt - memberAt_));
        again.erase(0, 1);
        replays_.push_back({std::move(again), memberStart_ + 1, 0});
    }
    retained_.clear();
    retainedAll_ = true;
}

void MemberStream::finish() {
    if (!pending_.empty()) {
        // The file's last block seldom ends at a multiple of blockSize and is worked as it is.
        workBlock(pending_, offset_ - pending_.size());
        pending_.clear();
    }
    if (inMember_) {
        records_.streamBroken(ProblemKind::cutShort,
                              "the input ends inside the " + std::string(codec_.memberName()) +
                                  " at offset " + std::to_string(memberStart_));
        inMember_ = false;
    }
    records_.finish();
}

}  // namespace quorvel
