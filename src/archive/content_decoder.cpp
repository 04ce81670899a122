// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "content_decoder.h"

#include <brotli/decode.h>
#include <isa-l/igzip_lib.h>
#include <zstd.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "header_fields.h"

namespace quorvel {

namespace {

constexpr std::size_t outputSize = 256 * std::size_t{1024};
// Bytes kept while nothing has decoded out of them, to be given as they stand if they never do.
constexpr std::size_t heldLimit = 64 * std::size_t{1024};
constexpr std::size_t blockSize = 16 * std::size_t{1024};
// ISA-L reads at most this far ahead.
constexpr std::size_t tailSize = 16;
// ISA-L counts its input in 32 bits.
constexpr std::size_t largestInflateInput = std::size_t{1} << 30;

const std::uint8_t* bytesOf(std::string_view text) {
    return reinterpret_cast<const std::uint8_t*>(text.data());
}

// A zlib wrapper's first two bytes: deflate, a window of at most 32 KB, and their check.
bool startsZlibWrapper(unsigned char cmf, unsigned char flg) {
    return (cmf & 0x0fu) == 8 && (cmf >> 4u) <= 7 && ((cmf * 256u) + flg) % 31 == 0;
}

}  // namespace

ContentCoding contentCodingOf(std::string_view contentEncoding) {
    ContentCoding coding = ContentCoding::identity;
    std::size_t start = 0;
    while (start <= contentEncoding.size()) {
        const std::size_t comma =
            std::min(contentEncoding.find(',', start), contentEncoding.size());
        const std::string_view name = trimmed(contentEncoding.substr(start, comma - start));
        start = comma + 1;
        ContentCoding named = ContentCoding::unknown;
        if (name.empty() || equalsIgnoringCase(name, "identity")) {
            continue;
        }
        if (equalsIgnoringCase(name, "gzip") || equalsIgnoringCase(name, "x-gzip")) {
            named = ContentCoding::gzip;
        } else if (equalsIgnoringCase(name, "deflate")) {
            named = ContentCoding::deflate;
        } else if (equalsIgnoringCase(name, "br")) {
            named = ContentCoding::brotli;
        } else if (equalsIgnoringCase(name, "zstd")) {
            named = ContentCoding::zstd;
        }
        // Two codings one over the other are rare enough not to be undone here.
        coding = coding == ContentCoding::identity ? named : ContentCoding::unknown;
    }
    return coding;
}

struct ContentDecoder::Codecs {
    Codecs() : zstd(ZSTD_createDCtx()), output(outputSize) {}
    ~Codecs() {
        ZSTD_freeDCtx(zstd);
        if (brotli != nullptr) {
            BrotliDecoderDestroyInstance(brotli);
        }
    }
    Codecs(const Codecs&) = delete;
    Codecs& operator=(const Codecs&) = delete;
    Codecs(Codecs&&) = delete;
    Codecs& operator=(Codecs&&) = delete;

    inflate_state inflate{};
    bool inflateStarted = false;
    BrotliDecoderState* brotli = nullptr;
    ZSTD_DCtx* zstd;
    std::vector<char> output;
};

ContentDecoder::ContentDecoder(ByteOutput& out) : out_(out), codecs_(std::make_unique<Codecs>()) {}

ContentDecoder::~ContentDecoder() = default;

void ContentDecoder::start(ContentCoding coding) {
    coding_ = coding;
    outcome_ = Outcome::decoding;
    producedAny_ = false;
    streamEnded_ = false;
    ignoringRest_ = false;
    held_.clear();
    block_.clear();
    tail_.clear();
    failure_.clear();
    codecs_->inflateStarted = false;
    if (coding == ContentCoding::gzip) {
        isal_inflate_init(&codecs_->inflate);
        codecs_->inflate.crc_flag = ISAL_GZIP;
        codecs_->inflateStarted = true;
    } else if (coding == ContentCoding::brotli) {
        if (codecs_->brotli != nullptr) {
            BrotliDecoderDestroyInstance(codecs_->brotli);
        }
        codecs_->brotli = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
    } else if (coding == ContentCoding::zstd) {
        ZSTD_DCtx_reset(codecs_->zstd, ZSTD_reset_session_only);
    } else if (coding == ContentCoding::unknown) {
        outcome_ = Outcome::takenAsItStands;
        failure_ = "its Content-Encoding is not one decoded here; the body is taken as it stands";
    }
}

ContentDecoder::Outcome ContentDecoder::write(std::string_view bytes) {
    if (outcome_ == Outcome::takenAsItStands || coding_ == ContentCoding::identity) {
        out_.write(bytes);
        return outcome_;
    }
    // The decoders get the body in blocks of one size wherever the pieces were cut: ISA-L finds
    // some damage sooner or later as its input comes, and a page must not depend on that.
    while (!bytes.empty() && outcome_ == Outcome::decoding && !ignoringRest_) {
        const std::size_t taken = std::min(bytes.size(), blockSize - block_.size());
        block_.append(bytes.substr(0, taken));
        bytes.remove_prefix(taken);
        if (block_.size() == blockSize) {
            decodeBlock();
        }
    }
    if (outcome_ == Outcome::takenAsItStands) {
        out_.write(bytes);
    }
    return outcome_;
}

void ContentDecoder::decodeBlock() {
    // Cleared only after: fail() gives the block as it stands from current_.
    struct Clear {
        std::string& block;
        ~Clear() { block.clear(); }
    } clear{block_};
    const std::string_view block = block_;
    if (block.empty() || outcome_ != Outcome::decoding || ignoringRest_) {
        return;
    }
    if (coding_ == ContentCoding::deflate && !codecs_->inflateStarted) {
        // The first two bytes tell a zlib wrapper from raw deflate, which servers send as well.
        if (block.size() < 2) {
            current_ = block;
            fail("a deflate body of one byte");
            return;
        }
        isal_inflate_init(&codecs_->inflate);
        codecs_->inflate.crc_flag = startsZlibWrapper(static_cast<unsigned char>(block[0]),
                                                      static_cast<unsigned char>(block[1]))
                                        ? ISAL_ZLIB
                                        : ISAL_DEFLATE;
        codecs_->inflateStarted = true;
    }
    current_ = block;
    decode(block);
    current_ = {};
    if (!producedAny_ && outcome_ == Outcome::decoding) {
        if (held_.size() + block.size() <= heldLimit) {
            held_.append(block);
        } else {
            // Too much has gone in without anything coming out to give back if it fails.
            producedAny_ = true;
            held_.clear();
            held_.shrink_to_fit();
        }
    }
}

ContentDecoder::Outcome ContentDecoder::finish(bool checkEnd) {
    decodeBlock();
    if (!checkEnd || outcome_ != Outcome::decoding || coding_ == ContentCoding::identity ||
        streamEnded_) {
        return outcome_;
    }
    if (!producedAny_ && held_.empty()) {
        return outcome_;  // an empty body
    }
    // Raw deflate has no end of its own that a server must send; the others do.
    if (coding_ == ContentCoding::deflate && codecs_->inflate.crc_flag == ISAL_DEFLATE &&
        producedAny_) {
        return outcome_;
    }
    fail("the compressed body ends before its compressed stream does");
    return outcome_;
}

void ContentDecoder::emit(std::size_t produced) {
    if (produced == 0) {
        return;
    }
    if (!producedAny_) {
        producedAny_ = true;
        held_.clear();
        held_.shrink_to_fit();
    }
    out_.write(std::string_view(codecs_->output.data(), produced));
}

void ContentDecoder::fail(std::string why) {
    if (!producedAny_) {
        // Nothing decoded: the body was stored as it is. What came before this piece is held;
        // this piece is current_.
        outcome_ = Outcome::takenAsItStands;
        failure_ = std::move(why) + "; the body is taken as it stands";
        const std::string held = std::move(held_);
        held_.clear();
        out_.write(held);
        out_.write(current_);
        current_ = {};
        return;
    }
    outcome_ = Outcome::failed;
    failure_ = std::move(why);
}

void ContentDecoder::decode(std::string_view bytes) {
    switch (coding_) {
        case ContentCoding::gzip:
        case ContentCoding::deflate:
            inflate(bytes);
            break;
        case ContentCoding::brotli:
            unbrotli(bytes);
            break;
        case ContentCoding::zstd:
            unzstd(bytes);
            break;
        case ContentCoding::identity:
        case ContentCoding::unknown:
            break;
    }
}

void ContentDecoder::keepTail(std::string_view taken) {
    tail_.append(taken.substr(taken.size() - std::min(taken.size(), tailSize)));
    if (tail_.size() > tailSize) {
        tail_.erase(0, tail_.size() - tailSize);
    }
}

void ContentDecoder::inflate(std::string_view bytes) {
    auto* const output = reinterpret_cast<std::uint8_t*>(codecs_->output.data());
    inflate_state& state = codecs_->inflate;
    std::string carried;
    while (!bytes.empty() && outcome_ == Outcome::decoding) {
        if (state.block_state == ISAL_BLOCK_FINISH) {
            // One gzip member after another is one body; anything else after the end is left.
            if (coding_ != ContentCoding::gzip || bytes.front() != '\x1f') {
                ignoringRest_ = true;
                return;
            }
            isal_inflate_reset(&state);
            state.crc_flag = ISAL_GZIP;
            streamEnded_ = false;
        }
        const std::string_view slice = bytes.substr(0, largestInflateInput);
        bytes.remove_prefix(slice.size());
        state.next_in = const_cast<std::uint8_t*>(bytesOf(slice));
        state.avail_in = static_cast<std::uint32_t>(slice.size());
        do {
            state.next_out = output;
            state.avail_out = static_cast<std::uint32_t>(outputSize);
            const int result = isal_inflate(&state);
            emit(outputSize - state.avail_out);
            if (result < 0) {
                fail(coding_ == ContentCoding::gzip ? "the gzip body does not decompress"
                                                    : "the deflate body does not decompress");
                return;
            }
        } while (state.block_state != ISAL_BLOCK_FINISH &&
                 (state.avail_in > 0 || state.avail_out == 0));
        // What the finished member left goes round again, before the rest; ISA-L may give back
        // bytes it read ahead from before this slice, which only the tail still holds.
        if (state.avail_in > slice.size()) {
            const std::size_t givenBack = state.avail_in - slice.size();
            // Built on its own: slice and bytes may lie in carried.
            std::string again = tail_.substr(tail_.size() - std::min(givenBack, tail_.size()));
            again.append(slice);
            again.append(bytes);
            carried = std::move(again);
            tail_.clear();
            bytes = carried;
        } else {
            keepTail(slice.substr(0, slice.size() - state.avail_in));
            if (state.avail_in > 0) {
                bytes = std::string_view(reinterpret_cast<const char*>(state.next_in),
                                         state.avail_in + bytes.size());
            }
        }
    }
    streamEnded_ = state.block_state == ISAL_BLOCK_FINISH;
}

void ContentDecoder::unbrotli(std::string_view bytes) {
    auto* const output = reinterpret_cast<std::uint8_t*>(codecs_->output.data());
    std::size_t availableIn = bytes.size();
    const std::uint8_t* nextIn = bytesOf(bytes);
    for (;;) {
        std::size_t availableOut = outputSize;
        std::uint8_t* nextOut = output;
        const BrotliDecoderResult result = BrotliDecoderDecompressStream(
            codecs_->brotli, &availableIn, &nextIn, &availableOut, &nextOut, nullptr);
        emit(outputSize - availableOut);
        if (result == BROTLI_DECODER_RESULT_ERROR) {
            fail(std::string("the brotli body does not decompress (") +
                 BrotliDecoderErrorString(BrotliDecoderGetErrorCode(codecs_->brotli)) + ")");
            return;
        }
        if (result == BROTLI_DECODER_RESULT_SUCCESS) {
            streamEnded_ = true;
            ignoringRest_ = true;
            return;
        }
        if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT) {
            return;
        }
    }
}

void ContentDecoder::unzstd(std::string_view bytes) {
    ZSTD_inBuffer in{bytes.data(), bytes.size(), 0};
    for (;;) {
        ZSTD_outBuffer out{codecs_->output.data(), outputSize, 0};
        const std::size_t result = ZSTD_decompressStream(codecs_->zstd, &out, &in);
        if (ZSTD_isError(result) != 0U) {
            fail(std::string("the zstd body does not decompress (") + ZSTD_getErrorName(result) +
                 ")");
            return;
        }
        emit(out.pos);
        if (in.pos == in.size && out.pos < out.size) {
            streamEnded_ = result == 0;
            return;
        }
    }
}

}  // namespace quorvel
