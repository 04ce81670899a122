// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "piecewise_codec.h"

#include <algorithm>
#include <atomic>
#include <future>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "exceptions.h"
#include "parallel_work.h"
#include "text_codec.h"

namespace quorvel {
namespace {

struct Range {
    std::size_t from;
    std::size_t to;
};

// Pieces of about pieceBytes that end at a line's end (or the text's); a longer line is a piece.
std::vector<Range> piecesOf(std::string_view text, std::size_t pieceBytes) {
    std::vector<Range> pieces;
    for (std::size_t from = 0; from < text.size();) {
        const std::size_t to = pieceEnd(text, from, pieceBytes);
        pieces.push_back({from, to});
        from = to;
    }
    return pieces;
}

// Runs convert(codec, i) for every piece, spread over the cores, each worker with a codec of
// its own (a codec converts one text at a time), each piece taken by the next worker free; stops
// every worker once one piece's convert says false or a stop point throws.
template <typename Convert>
void forEachPieceInParallel(const EncodingCodec& codec, const std::vector<Range>& pieces,
                            Convert convert, const std::function<void()>& stopPoint,
                            const PieceConverted& converted) {
    const std::size_t workers = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1,
                                                        std::max<std::size_t>(pieces.size(), 1));
    std::atomic<std::size_t> next = 0;
    std::atomic<bool> ended = false;
    runInParallel(workers, [&](std::size_t worker) {
        try {
            std::optional<EncodingCodec> own;
            if (worker != 0) {
                own = EncodingCodec::open(codec.encoding());
            }
            const EncodingCodec& mine = own ? *own : codec;
            for (std::size_t i = next++; !ended && i < pieces.size(); i = next++) {
                if (stopPoint) {
                    stopPoint();
                }
                if (!convert(mine, i)) {
                    ended = true;
                } else if (converted) {
                    converted(pieces[i].to - pieces[i].from);
                }
            }
        } catch (...) {
            ended = true;
            throw;
        }
    });
}

}  // namespace

std::optional<std::vector<std::string>> decodeExactly(const EncodingCodec& codec,
                                                      std::string_view bytes,
                                                      std::size_t pieceBytes,
                                                      const std::function<void()>& stopPoint,
                                                      const PieceConverted& converted) {
    const std::vector<Range> ranges = piecesOf(bytes, pieceBytes);
    std::vector<std::string> pieces(ranges.size());
    std::atomic<bool> failed = false;
    forEachPieceInParallel(
        codec, ranges,
        [&](const EncodingCodec& mine, std::size_t i) {
            const std::string_view piece =
                bytes.substr(ranges[i].from, ranges[i].to - ranges[i].from);
            if (readsAsAscii(piece)) {
                pieces[i] = piece;
            } else if (std::optional<std::string> utf8 = mine.roundTripUtf8(piece)) {
                pieces[i] = std::move(*utf8);
            } else {
                failed = true;
            }
            return !failed;
        },
        stopPoint, converted);
    if (failed) {
        return std::nullopt;
    }
    return pieces;
}

std::variant<std::string, EncodingCodec::Unstorable> encodeWhole(
    const EncodingCodec& codec, std::string_view utf8, std::size_t pieceBytes,
    const std::function<void()>& stopPoint, const PieceConverted& converted) {
    const std::vector<Range> ranges = piecesOf(utf8, pieceBytes);
    const auto pieceAt = [&](std::size_t i) {
        return utf8.substr(ranges[i].from, ranges[i].to - ranges[i].from);
    };
    // Each piece as a text of its own, and what returns the encoding to its first set after it:
    // nothing, but in an encoding that shifts and a piece that ends in another set.
    std::vector<std::variant<std::string, EncodingCodec::Unstorable>> pieces(ranges.size());
    std::vector<std::string> returns(ranges.size());
    forEachPieceInParallel(
        codec, ranges,
        [&](const EncodingCodec& mine, std::size_t i) {
            if (mine.shifts()) {
                PieceByPieceEncoder encoder(mine);
                pieces[i] = encoder.next(pieceAt(i));
                if (std::holds_alternative<std::string>(pieces[i])) {
                    returns[i] = encoder.end();
                }
            } else {
                pieces[i] =
                    readsAsAscii(pieceAt(i)) ? std::string(pieceAt(i)) : mine.fromUtf8(pieceAt(i));
            }
            return true;
        },
        stopPoint, converted);
    std::string whole;
    whole.reserve(utf8.size());
    std::size_t linesBefore = 0;
    // Where a piece ends in another set than the first, the pieces after it are encoded again,
    // each in the set the one before left, until one ends in the first set.
    std::optional<PieceByPieceEncoder> carrying;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (!carrying && i > 0 && !returns[i - 1].empty()) {
            carrying.emplace(codec);
            carrying->next(pieceAt(i - 1));
        }
        if (carrying && std::holds_alternative<std::string>(pieces[i])) {
            pieces[i] = carrying->next(pieceAt(i));
        }
        if (auto* unstorable = std::get_if<EncodingCodec::Unstorable>(&pieces[i])) {
            unstorable->line += linesBefore;
            unstorable->offset += ranges[i].from;
            return *unstorable;
        }
        whole += std::get<std::string>(pieces[i]);
        if (carrying && carrying->inFirstSet()) {
            carrying.reset();
        }
        const std::string_view piece = pieceAt(i);
        linesBefore += static_cast<std::size_t>(std::count(piece.begin(), piece.end(), '\n'));
    }
    whole += carrying ? carrying->end() : (returns.empty() ? std::string() : returns.back());
    return whole;
}

namespace {

// What encodeInPieces' pieces share: where the text is, how far it has been handed to the
// encoder, and the piece being encoded.
class PieceEncoder {
  public:
    PieceEncoder(const EncodingCodec& codec, std::string_view utf8, std::size_t pieceBytes)
        : encoder_(codec), encoding_(codec.encoding()), utf8_(utf8), pieceBytes_(pieceBytes) {
        startNext();
    }

    std::string next() {
        if (!coming_.valid()) {
            return {};
        }
        std::variant<std::string, EncodingCodec::Unstorable> piece = coming_.get();
        const std::size_t from = comingFrom_;
        if (auto* unstorable = std::get_if<EncodingCodec::Unstorable>(&piece)) {
            const std::string_view before = utf8_.substr(0, from);
            const auto lines =
                static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
            throw UnstorableCharacter(unstorable->character, lines + unstorable->line, encoding_);
        }
        startNext();
        return std::move(std::get<std::string>(piece));
    }

  private:
    void startNext() {
        if (handedTo_ == utf8_.size()) {
            coming_ = {};
            return;
        }
        const std::size_t to = pieceEnd(utf8_, handedTo_, pieceBytes_);
        const std::string_view piece = utf8_.substr(handedTo_, to - handedTo_);
        comingFrom_ = std::exchange(handedTo_, to);
        // One piece is encoded at a time, each in the set the one before left, the last one
        // returning to the first set.
        const auto encode = [encoder = &encoder_, piece, last = to == utf8_.size()] {
            auto bytes = encoder->next(piece);
            if (last && std::holds_alternative<std::string>(bytes)) {
                std::get<std::string>(bytes) += encoder->end();
            }
            return bytes;
        };
        try {
            coming_ = std::async(std::launch::async, encode);
        } catch (const std::system_error&) {
            coming_ = std::async(std::launch::deferred, encode);  // no thread to be had: at once
        }
    }

    PieceByPieceEncoder encoder_;
    std::string encoding_;
    std::string_view utf8_;
    std::size_t pieceBytes_;
    std::size_t handedTo_ = 0;
    std::size_t comingFrom_ = 0;
    std::future<std::variant<std::string, EncodingCodec::Unstorable>> coming_;
};

}  // namespace

ViewBytes::NextPiece encodeInPieces(const EncodingCodec& codec, std::string_view utf8,
                                    std::size_t pieceBytes) {
    return [encoder = std::make_shared<PieceEncoder>(codec, utf8, pieceBytes)] {
        return encoder->next();
    };
}

}  // namespace quorvel
