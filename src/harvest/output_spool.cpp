// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "output_spool.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace quorvel {
namespace {

// The folder for temporary files, as the system's other programs choose it.
std::string temporaryFolder() {
    const char* folder = std::getenv("TMPDIR");
    return folder != nullptr && *folder != '\0' ? folder : "/tmp";
}

// A file with no name: it goes with the process, however the process ends.
int unnamedTemporaryFile() {
    const std::string folder = temporaryFolder();
    int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
        std::string name = folder + "/quorvel-harvest-XXXXXX";
        fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd >= 0) {
            ::unlink(name.c_str());
        }
    }
    if (fd < 0) {
        throw std::runtime_error("cannot make a temporary file in " + folder + ": " +
                                 std::strerror(errno));
    }
    return fd;
}

void writeAllAt(int fd, std::string_view bytes, std::size_t offset) {
    while (!bytes.empty()) {
        const ssize_t written =
            ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw std::runtime_error(std::string("cannot write a temporary file: ") +
                                     std::strerror(errno));
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
        offset += static_cast<std::size_t>(written);
    }
}

std::string readAllAt(int fd, std::size_t offset, std::size_t size) {
    std::string bytes(size, '\0');
    std::size_t got = 0;
    while (got < size) {
        const ssize_t read =
            ::pread(fd, bytes.data() + got, size - got, static_cast<off_t>(offset + got));
        if (read <= 0) {
            if (read < 0 && errno == EINTR) {
                continue;
            }
            throw std::runtime_error(std::string("cannot read a temporary file: ") +
                                     (read < 0 ? std::strerror(errno) : "it ended early"));
        }
        got += static_cast<std::size_t>(read);
    }
    return bytes;
}

}  // namespace

void OutputSpool::addOutput(std::string bytes) {
    if (bytes.empty()) {
        return;
    }
    std::unique_lock lock(mutex_);
    Held held;
    if (heldInMemory_ + bytes.size() > kMemoryBytes) {
        if (!file_.isOpen()) {
            file_.reset(unnamedTemporaryFile());
        }
        held.inFile = true;
        held.fileOffset = fileEnd_;
        held.fileBytes = bytes.size();
        fileEnd_ += bytes.size();
        // Written with the lock held, so that a reader never reads what is not there yet.
        writeAllAt(file_.get(), bytes, held.fileOffset);
    } else {
        heldInMemory_ += bytes.size();
        held.bytes = std::move(bytes);
    }
    held_.push_back(std::move(held));
    changed_.notify_all();
}

void OutputSpool::addMessage(std::string input, std::string words, bool failure) {
    std::unique_lock lock(mutex_);
    Held held;
    held.bytes = std::move(words);
    held.message = true;
    held.failure = failure;
    held.input = std::move(input);
    held_.push_back(std::move(held));
    changed_.notify_all();
}

void OutputSpool::close() {
    std::unique_lock lock(mutex_);
    closed_ = true;
    changed_.notify_all();
}

std::optional<OutputSpool::Entry> OutputSpool::next(const std::atomic<bool>& stop) {
    std::unique_lock lock(mutex_);
    // A stop is looked for now and then: it is set from a signal, which cannot notify.
    constexpr auto kStopCheck = std::chrono::milliseconds(50);
    while (!changed_.wait_for(lock, kStopCheck, [this] { return !held_.empty() || closed_; })) {
        if (stop) {
            return std::nullopt;
        }
    }
    if (held_.empty() || stop) {
        return std::nullopt;
    }
    Held held = std::move(held_.front());
    held_.pop_front();
    if (held.inFile) {
        return Entry{readAllAt(file_.get(), held.fileOffset, held.fileBytes), false, false, {}};
    }
    if (!held.message) {
        heldInMemory_ -= held.bytes.size();
    }
    return Entry{std::move(held.bytes), held.message, held.failure, std::move(held.input)};
}

}  // namespace quorvel
