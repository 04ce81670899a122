// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "line_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "exceptions.h"

namespace quorvel {

LineFile::LineFile(const std::string& path, std::size_t blockSize)
    : path_(path), blockSize_(blockSize) {
    // Non-blocking so that a named pipe cannot hang the open; only regular files are read.
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat info {};
    if (fd_ < 0 || ::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        throw EFOpenError(path);
    }
    fileSize_ = static_cast<std::size_t>(info.st_size);
}

std::string LineFile::head(std::size_t maxBytes,
                           const std::function<void(std::size_t got)>& onRead) const {
    constexpr std::size_t kTellEvery = std::size_t{8} << 20;
    std::string bytes(maxBytes, '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        const std::size_t wanted =
            onRead ? std::min(bytes.size() - got, kTellEvery) : bytes.size() - got;
        const ssize_t n = ::pread(fd_, bytes.data() + got, wanted, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            throw EFOpenError(path_);
        }
        if (n == 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
        if (onRead) {
            onRead(got);
        }
    }
    bytes.resize(got);
    return bytes;
}

LineFile::~LineFile() {
    ::close(fd_);
}

bool LineFile::readBlock() {
    if (ended_) {
        return false;
    }
    block_.resize(blockSize_);
    ssize_t got = 0;
    do {
        got = ::read(fd_, block_.data(), block_.size());
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        throw EFOpenError(path_);
    }
    block_.resize(static_cast<std::size_t>(got));
    bytesRead_ += block_.size();
    struct stat info {};
    if (::fstat(fd_, &info) == 0) {
        fileSize_ = static_cast<std::size_t>(info.st_size);
    }
    fileSize_ = std::max(fileSize_, bytesRead_);
    const std::size_t kept = cutAtNul(block_).size();
    if (got == 0 || kept < block_.size()) {
        ended_ = true;
        block_.resize(kept);
    }
    return !block_.empty();
}

}  // namespace quorvel
