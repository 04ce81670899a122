// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cut_lines.h"

#include <utility>

namespace quorvel {
namespace {

// UTF-8 bytes after a character's first are 10 in their top two bits: 0x81 gives 0x80 here, while
// the lead byte 0xE3 gives 0xC0.
bool continuesCharacter(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

}  // namespace

void CutLines::add(std::size_t markAt, std::vector<std::string> rest) {
    rests_.push_back({markAt, std::move(rest)});
}

std::size_t CutLines::restBytes() const {
    std::size_t bytes = 0;
    for (const Rest& rest : rests_) {
        for (const std::string& part : rest.parts) {
            bytes += part.size();
        }
    }
    return bytes;
}

std::string CutLines::whole(std::string_view shown) const {
    std::string text;
    text.reserve(shown.size() + restBytes());
    std::size_t at = 0;
    for (const Rest& rest : rests_) {
        // Marks are byte positions in the text shown, in ascending order. With a mark at 3 and the
        // rest "def", the first three bytes are copied, then "def", and copying goes on at 6, past
        // the mark's three bytes.
        text.append(shown.substr(at, rest.markAt - at));
        for (const std::string& part : rest.parts) {
            text.append(part);
        }
        at = rest.markAt + kCutMark.size();
    }
    text.append(shown.substr(at));
    return text;
}

std::string LineCutter::cut(std::string piece) {
    // Nearly always nothing to cut: the piece goes as it is.
    bool fits = !cutting_;
    // The first line of the piece goes on from the lineBytes_ already given, and later ones start
    // at 0. A piece without a further break makes end its size, which ends the loop.
    for (std::size_t at = 0, line = lineBytes_; fits && at <= piece.size();) {
        const std::size_t end = std::min(piece.find_first_of("\r\n", at), piece.size());
        fits = line + (end - at) <= longest_;
        line = 0;
        at = end + 1;
    }
    if (fits) {
        const std::size_t lastEnd = piece.find_last_of("\r\n");
        // After a break only what follows the last one counts: "ab\ncd" leaves 2.
        lineBytes_ =
            lastEnd == std::string::npos ? lineBytes_ + piece.size() : piece.size() - lastEnd - 1;
        shownBytes_ += piece.size();
        return piece;
    }
    std::string shown;
    shown.reserve(std::min(piece.size(), longest_ * 2));
    for (std::size_t at = 0; at < piece.size();) {
        const std::size_t end = std::min(piece.find_first_of("\r\n", at), piece.size());
        showPart(std::string_view(piece).substr(at, end - at), shown);
        // The line is still open, so lineBytes_ and cutting_ stay as they are for the next piece.
        if (end == piece.size()) {
            break;
        }
        // The break is shown even after a cut line, so the text shown has as many lines as the
        // whole.
        shown.push_back(piece[end]);
        if (cutting_) {
            cut_.add(markAt_, std::exchange(rest_, {}));
            cutting_ = false;
        }
        lineBytes_ = 0;
        at = end + 1;
    }
    // Added only now, since showPart adds the size of shown to it to place a mark.
    shownBytes_ += shown.size();
    return shown;
}

void LineCutter::showPart(std::string_view part, std::string& shown) {
    if (cutting_) {
        if (!part.empty()) {
            rest_.emplace_back(part);
            keptBytes_ += part.size();
        }
        return;
    }
    // lineBytes_ can be past longest_ with nothing cut, when moving on to a character's start
    // reached the part's end. The subtraction would then wrap around.
    std::size_t kept = lineBytes_ >= longest_ ? 0 : longest_ - lineBytes_;
    if (kept < part.size()) {
        // Forward to a character's start: what came before is given already.
        while (kept < part.size() && continuesCharacter(part[kept])) {
            ++kept;
        }
    } else {
        kept = part.size();
    }
    shown.append(part.substr(0, kept));
    lineBytes_ += kept;
    if (kept < part.size()) {
        cutting_ = true;
        // Taken before the mark is appended, so it is where the mark begins, counted from the
        // start of all the text shown.
        markAt_ = shownBytes_ + shown.size();
        shown.append(kCutMark);
        rest_.emplace_back(part.substr(kept));
        keptBytes_ += part.size() - kept;
    }
}

CutLines LineCutter::take() {
    if (cutting_) {
        // A last line without a break has not been added by cut().
        cut_.add(markAt_, std::exchange(rest_, {}));
    }
    CutLines cut = std::exchange(cut_, {});
    *this = LineCutter(longest_);
    return cut;
}

}  // namespace quorvel
