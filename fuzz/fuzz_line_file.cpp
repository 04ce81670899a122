// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The line file read at any block size, whole lines and pieces, must give the lines of a plain
// reading of the line rule, and the same lines as a read of the same file at another block size.

#include <fuzzer/FuzzedDataProvider.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "line_file.h"

namespace {

std::string filePath;
int fileFd = -1;

// The text up to its first NUL, ending lines at CR, LF or CR LF; a last line without a break
// is a line, a break at the very end adds none.
std::vector<std::string> referenceLines(std::string_view bytes) {
    const std::string_view text = bytes.substr(0, bytes.find('\0'));
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            lines.push_back(line);
            line.clear();
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else {
            line.push_back(text[i]);
        }
    }
    if (!line.empty()) {
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> linesAt(std::size_t blockSize, std::size_t fileSize, bool hasNul) {
    quorvel::LineFile file(filePath, blockSize);
    QUORVEL_FUZZ_CHECK(file.size() == fileSize);
    std::vector<std::string> lines;
    file.forEachLine([&](std::string_view line) { lines.emplace_back(line); });
    if (!hasNul) {
        QUORVEL_FUZZ_CHECK(file.bytesRead() == fileSize);
    }
    return lines;
}

std::vector<std::string> piecesAt(std::size_t blockSize, std::size_t fileSize) {
    quorvel::LineFile file(filePath, blockSize);
    std::vector<std::string> lines;
    std::string line;
    file.forEachPiece([&](std::string_view piece, bool lineEnds) {
        QUORVEL_FUZZ_CHECK(piece.size() <= blockSize);
        // Only a line's last piece may be empty.
        QUORVEL_FUZZ_CHECK(lineEnds || !piece.empty());
        QUORVEL_FUZZ_CHECK(file.bytesRead() <= fileSize);
        line.append(piece);
        if (lineEnds) {
            lines.push_back(line);
            line.clear();
        }
    });
    QUORVEL_FUZZ_CHECK(line.empty());
    return lines;
}

// Small blocks cut lines and CR LF pairs the most; the large ones take a short page whole.
std::size_t blockSizeFrom(FuzzedDataProvider& input) {
    return input.ConsumeBool() ? input.ConsumeIntegralInRange<std::size_t>(1, 16)
                               : input.ConsumeIntegralInRange<std::size_t>(1, 4096);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // One file for the whole run, rewritten for every input. It lives in memory: truncating a
    // file on disk for every input would make the journal, not the reader, set the pace. It is
    // opened by its /proc name, as a path, like any page.
    fileFd = ::memfd_create("quorvel-fuzz-line-file", MFD_CLOEXEC);
    if (fileFd < 0) {
        std::perror("memfd_create");
        std::abort();
    }
    filePath = "/proc/self/fd/" + std::to_string(fileFd);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const std::size_t blockSize = blockSizeFrom(input);
    std::size_t otherBlockSize = blockSizeFrom(input);
    if (otherBlockSize == blockSize) {
        otherBlockSize = blockSize == 1 ? 2 : blockSize - 1;
    }
    const std::string bytes = input.ConsumeRemainingBytesAsString();

    QUORVEL_FUZZ_CHECK(::ftruncate(fileFd, 0) == 0);
    QUORVEL_FUZZ_CHECK(::pwrite(fileFd, bytes.data(), bytes.size(), 0) ==
                       static_cast<ssize_t>(bytes.size()));

    const bool hasNul = bytes.find('\0') != std::string::npos;
    const std::vector<std::string> expected = referenceLines(bytes);
    const std::vector<std::string> lines = linesAt(blockSize, bytes.size(), hasNul);
    QUORVEL_FUZZ_CHECK(lines == expected);
    QUORVEL_FUZZ_CHECK(piecesAt(blockSize, bytes.size()) == expected);
    QUORVEL_FUZZ_CHECK(linesAt(otherBlockSize, bytes.size(), hasNul) == lines);
    QUORVEL_FUZZ_CHECK(piecesAt(otherBlockSize, bytes.size()) == lines);
    return 0;
}
