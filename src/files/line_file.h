// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "line_breaks.h"

namespace quorvel {

// A text file read line by line, a block at a time, so a big page is never held whole and its
// bytes are copied only once. The lines follow the load rule (line_breaks.h); a last line
// without a break is still a line, and a break at the very end adds no empty line.
class LineFile {
  public:
    // Opens the file. Anything that keeps it from being read (missing, a folder, a device or
    // pipe, no permission) raises EFOpenError naming the path as given.
    explicit LineFile(const std::string& path, std::size_t blockSize = std::size_t{256} * 1024);
    ~LineFile();
    LineFile(const LineFile&) = delete;
    LineFile& operator=(const LineFile&) = delete;

    // Calls onLine(std::string_view) for every line, in order; a line is valid during its call.
    // A read error part way raises EFOpenError.
    template <typename OnLine>
    void forEachLine(OnLine onLine);

    // The same in pieces, without gathering a line longer than a block: onPiece(piece, lineEnds)
    // for each piece of each line, in order, lineEnds true on a line's last piece (which may be
    // empty). The pieces of a line, joined, are the line.
    template <typename OnPiece>
    void forEachPiece(OnPiece onPiece);

    // Up to maxBytes from the file's start, whatever has been read: the bytes as they are, NULs
    // included. A read error raises EFOpenError. onRead, when given, is told the bytes read so
    // far after each block of a few megabytes; what it throws ends the reading.
    std::string head(std::size_t maxBytes,
                     const std::function<void(std::size_t got)>& onRead = {}) const;

    // How far the reading has come: bytes read so far, of the file's size as last seen. The size
    // is looked at again with each block read, so a file that grows while it is read (a download
    // still being written) is measured as it is, and one that shrinks is never more than was read.
    std::size_t bytesRead() const { return bytesRead_; }
    std::size_t size() const { return fileSize_; }

  private:
    // Reads the next block; false at the end of the text.
    bool readBlock();

    std::string path_;
    int fd_ = -1;
    std::string block_;
    std::size_t blockSize_;
    std::size_t fileSize_ = 0;
    std::size_t bytesRead_ = 0;
    bool ended_ = false;
};

template <typename OnPiece>
void LineFile::forEachPiece(OnPiece onPiece) {
    bool lineOpen = false;  // the last piece given ran on into the next block
    bool crAtBlockEnd = false;
    while (readBlock()) {
        const std::string_view text = block_;
        std::size_t from = 0;
        if (crAtBlockEnd && !text.empty() && text[0] == '\n') {
            from = 1;  // the LF of a CR LF split between two blocks
        }
        crAtBlockEnd = false;
        while (const std::optional<LineBreak> found = findBreak(text, from)) {
            onPiece(text.substr(from, found->at - from), true);
            lineOpen = false;
            from = found->at + found->length;
            crAtBlockEnd = found->length == 1 && text[found->at] == '\r' && from == text.size();
        }
        if (from < text.size()) {
            onPiece(text.substr(from), false);
            lineOpen = true;
        }
    }
    if (lineOpen) {
        onPiece(std::string_view(), true);
    }
}

template <typename OnLine>
void LineFile::forEachLine(OnLine onLine) {
    std::string carry;  // the start of a line that runs on into the next block
    bool carrying = false;
    forEachPiece([&](std::string_view piece, bool lineEnds) {
        if (!carrying && lineEnds) {
            onLine(piece);
            return;
        }
        if (carrying && !lineEnds && carry.capacity() < fileSize_) {
            // A line longer than a block may be the whole page: room for it at once instead
            // of copying it again at every doubling.
            carry.reserve(fileSize_);
        }
        carry.append(piece);
        carrying = !lineEnds;
        if (lineEnds) {
            onLine(std::string_view(carry));
            carry.clear();
        }
    });
}

}  // namespace quorvel
