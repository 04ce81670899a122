// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "chunked_decoder.h"

#include <algorithm>
#include <cstddef>

namespace quorvel {

namespace {

// Longer size or trailer lines are not framing.
constexpr std::size_t lineLimit = 4096;
// 15 hexadecimal digits do not overflow 64 bits.
constexpr std::size_t sizeDigitLimit = 15;

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// A chunk's size line, its line break taken off: hexadecimal digits, then blanks or extensions
// after ";". False where the line is not one.
bool readSizeLine(std::string_view line, std::uint64_t& size) {
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
        line.remove_prefix(1);
    }
    std::size_t digits = 0;
    size = 0;
    while (digits < line.size() && hexValue(line[digits]) >= 0) {
        size = size * 16 + static_cast<std::uint64_t>(hexValue(line[digits]));
        ++digits;
    }
    if (digits == 0 || digits > sizeDigitLimit) {
        return false;
    }
    for (std::size_t i = digits; i < line.size(); ++i) {
        if (line[i] == ';') {
            return true;
        }
        if (line[i] != ' ' && line[i] != '\t') {
            return false;
        }
    }
    return true;
}

std::string_view withoutLineBreak(std::string_view line) {
    if (!line.empty() && line.back() == '\n') {
        line.remove_suffix(1);
    }
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    return line;
}

}  // namespace

void ChunkedDecoder::start() {
    state_ = State::sizeLine;
    outcome_ = Outcome::dechunking;
    firstLine_ = true;
    chunkLeft_ = 0;
    position_ = 0;
    brokeAt_ = 0;
    line_.clear();
}

void ChunkedDecoder::breakHere(std::string_view heldBytes) {
    brokeAt_ = position_ - heldBytes.size();
    outcome_ = firstLine_ ? Outcome::takenAsItStands : Outcome::broken;
    state_ = State::asItStands;
    out_.write(heldBytes);
}

void ChunkedDecoder::sizeLineEnds() {
    std::uint64_t size = 0;
    if (!readSizeLine(withoutLineBreak(line_), size)) {
        const std::string held = std::move(line_);
        line_.clear();
        breakHere(held);
        return;
    }
    firstLine_ = false;
    line_.clear();
    chunkLeft_ = size;
    state_ = size == 0 ? State::trailer : State::data;
}

ChunkedDecoder::Outcome ChunkedDecoder::write(std::string_view bytes) {
    while (!bytes.empty()) {
        switch (state_) {
            case State::asItStands:
                position_ += bytes.size();
                out_.write(bytes);
                return outcome_;
            case State::done:
                // After the last chunk and its trailer: not the page's.
                position_ += bytes.size();
                return outcome_;
            case State::data:
                takeData(bytes);
                break;
            case State::dataEnd:
                takeDataEnd(bytes);
                break;
            case State::sizeLine:
            case State::trailer:
                takeLine(bytes);
                break;
        }
    }
    return outcome_;
}

void ChunkedDecoder::takeData(std::string_view& bytes) {
    const auto taken = static_cast<std::size_t>(std::min<std::uint64_t>(chunkLeft_, bytes.size()));
    out_.write(bytes.substr(0, taken));
    bytes.remove_prefix(taken);
    position_ += taken;
    chunkLeft_ -= taken;
    if (chunkLeft_ == 0) {
        state_ = State::dataEnd;
    }
}

void ChunkedDecoder::takeDataEnd(std::string_view& bytes) {
    // The line break after a chunk's data, CR LF or LF alone.
    if (bytes.front() == '\n') {
        state_ = State::sizeLine;
        line_.clear();
    } else if (bytes.front() != '\r' || !line_.empty()) {
        const std::string held = line_;
        line_.clear();
        breakHere(held);
        return;
    } else {
        line_.assign(1, '\r');
    }
    bytes.remove_prefix(1);
    ++position_;
}

void ChunkedDecoder::takeLine(std::string_view& bytes) {
    const std::size_t lineEnd = bytes.find('\n');
    const std::size_t taken = lineEnd == std::string_view::npos ? bytes.size() : lineEnd + 1;
    line_.append(bytes.substr(0, taken));
    bytes.remove_prefix(taken);
    position_ += taken;
    if (lineEnd == std::string_view::npos) {
        if (line_.size() > lineLimit) {
            const std::string held = std::move(line_);
            line_.clear();
            breakHere(held);
        }
        return;
    }
    if (state_ == State::sizeLine) {
        sizeLineEnds();
    } else if (withoutLineBreak(line_).empty()) {
        state_ = State::done;
        outcome_ = Outcome::complete;
    } else {
        line_.clear();  // a trailer field, not the page's
    }
}

ChunkedDecoder::Outcome ChunkedDecoder::finish() {
    if (state_ == State::trailer) {
        // Writers often leave out the blank line that ends the trailer.
        outcome_ = Outcome::complete;
    } else if (state_ == State::sizeLine && firstLine_) {
        // A body shorter than a line, or none.
        if (!line_.empty()) {
            const std::string held = std::move(line_);
            line_.clear();
            breakHere(held);
        }
    } else if (state_ == State::sizeLine || state_ == State::data || state_ == State::dataEnd) {
        brokeAt_ = position_;
        outcome_ = Outcome::broken;
    }
    return outcome_;
}

}  // namespace quorvel
