// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "member_codec.h"

#include <isa-l/igzip_lib.h>
#include <zstd.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace quorvel {

namespace {

// ISA-L counts its input and output in 32 bits.
constexpr std::size_t largestStep = std::size_t{1} << 30;

// Words for ISA-L's negative results, the only ones step() passes in. A code without its own words
// still gives its number, so the text is never empty: an empty error in a Step means that the step
// went well.
std::string inflateError(int result) {
    switch (result) {
        case ISAL_INVALID_BLOCK:
            return "an invalid deflate block";
        case ISAL_INVALID_SYMBOL:
            return "an invalid deflate symbol";
        case ISAL_INVALID_LOOKBACK:
            return "a distance back past the start";
        case ISAL_INVALID_WRAPPER:
            return "no gzip header";
        case ISAL_UNSUPPORTED_METHOD:
            return "a compression method other than deflate";
        case ISAL_INCORRECT_CHECKSUM:
            return "a wrong checksum";
        default:
            return "error " + std::to_string(result);
    }
}

}  // namespace

GzipCodec::GzipCodec() : state_(std::make_unique<inflate_state>()) {
    beginMember();
}

GzipCodec::~GzipCodec() = default;

// Readies the one inflate state for another member, also after a failure in the middle of one. The
// flag has to be set after the init, which resets it; with ISAL_GZIP the inflate reads the gzip
// header and checks the trailer's checksum.
void GzipCodec::beginMember() {
    isal_inflate_init(state_.get());
    state_->crc_flag = ISAL_GZIP;
}

MemberCodec::Step GzipCodec::step(std::string_view input, char* output, std::size_t outputSize) {
    inflate_state& state = *state_;
    // Both sizes are cut to 1 GiB before they are narrowed to 32 bits. Of an input of 3 GiB at
    // most 1073741824 bytes are consumed, and the caller comes again with the rest.
    input = input.substr(0, largestStep);
    outputSize = std::min(outputSize, largestStep);
    state.next_in = reinterpret_cast<std::uint8_t*>(const_cast<char*>(input.data()));
    state.avail_in = static_cast<std::uint32_t>(input.size());
    state.next_out = reinterpret_cast<std::uint8_t*>(output);
    state.avail_out = static_cast<std::uint32_t>(outputSize);
    const int result = isal_inflate(&state);
    Step step;
    // At a member's end ISA-L gives back what it read ahead, which may go back past input.
    if (state.avail_in > input.size()) {
        // With 10 bytes of input and 13 left over, 3 came from earlier steps: givenBack is 3 and
        // consumed stays 0.
        step.givenBack = state.avail_in - input.size();
    } else {
        step.consumed = input.size() - state.avail_in;
    }
    step.produced = outputSize - state.avail_out;
    step.memberEnds = result >= 0 && state.block_state == ISAL_BLOCK_FINISH;
    // ISA-L's errors are negative; a positive result only says why it paused, such as the end of
    // the input.
    if (result < 0) {
        step.error = inflateError(result);
    }
    return step;
}

ZstdCodec::ZstdCodec() : context_(ZSTD_createDCtx()) {}

ZstdCodec::~ZstdCodec() {
    ZSTD_freeDCtx(context_);
}

// Leaves the dictionary loaded in context_, where it serves the frames that follow. The text
// returned is for a message and is empty on success.
std::string ZstdCodec::useDictionary(std::string_view content) {
    std::string decompressed;
    if (content.substr(0, 4) == magic()) {
        // The dictionary may itself be compressed, without a dictionary.
        ZSTD_DCtx* const plain = ZSTD_createDCtx();
        std::vector<char> buffer(std::size_t{256} * 1024);
        ZSTD_inBuffer in{content.data(), content.size(), 0};
        std::size_t result = 1;
        // Goes on after the input is used up for as long as the frame still has output to give,
        // since one buffer may not hold it.
        while (in.pos < in.size || result != 0) {
            ZSTD_outBuffer out{buffer.data(), buffer.size(), 0};
            result = ZSTD_decompressStream(plain, &out, &in);
            if (ZSTD_isError(result) != 0U) {
                ZSTD_freeDCtx(plain);
                return std::string("the compressed dictionary does not decompress (") +
                       ZSTD_getErrorName(result) + ")";
            }
            decompressed.append(buffer.data(), out.pos);
            // Looked at after each buffer, so a small frame that expands enormously is stopped at
            // most 256 KiB past the limit.
            if (decompressed.size() > zstdDictionaryLimit) {
                ZSTD_freeDCtx(plain);
                return "the dictionary is larger than a dictionary may be";
            }
            // With the input gone and room left in the buffer, a result other than 0 means that
            // zstd waits for bytes that will not come. Without this way out the loop would not
            // end.
            if (in.pos == in.size && out.pos < out.size && result != 0) {
                ZSTD_freeDCtx(plain);
                return "the compressed dictionary is cut short";
            }
        }
        ZSTD_freeDCtx(plain);
        // content now views the local string, which is enough because zstd copies the dictionary
        // when it loads it.
        content = decompressed;
    }
    const std::size_t result = ZSTD_DCtx_loadDictionary(context_, content.data(), content.size());
    if (ZSTD_isError(result) != 0U) {
        return std::string("the dictionary cannot be used (") + ZSTD_getErrorName(result) + ")";
    }
    return {};
}

void ZstdCodec::beginMember() {
    // A session's reset keeps the dictionary.
    ZSTD_DCtx_reset(context_, ZSTD_reset_session_only);
}

MemberCodec::Step ZstdCodec::step(std::string_view input, char* output, std::size_t outputSize) {
    ZSTD_inBuffer in{input.data(), input.size(), 0};
    ZSTD_outBuffer out{output, outputSize, 0};
    const std::size_t result = ZSTD_decompressStream(context_, &out, &in);
    Step step;
    step.consumed = in.pos;
    step.produced = out.pos;
    if (ZSTD_isError(result) != 0U) {
        step.error = ZSTD_getErrorName(result);
    } else {
        // A result of 0 means that the frame is fully decoded and its output handed over. Nothing
        // is read ahead past the frame here, so givenBack stays 0.
        step.memberEnds = result == 0;
    }
    return step;
}

}  // namespace quorvel
