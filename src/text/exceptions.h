// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <stdexcept>
#include <string>

namespace quorvel {

// The family of errors a command raises; the window shows the message in an error box.
class Exception : public std::runtime_error {
  public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
};

// A file that cannot be opened for reading. The path is shown as the user gave it.
class EFOpenError : public Exception {
  public:
    explicit EFOpenError(const std::string& path) : Exception("Cannot open file " + path) {}
};

// A file that cannot be created for writing.
class EFCreateError : public Exception {
  public:
    explicit EFCreateError(const std::string& path) : Exception("Cannot create file " + path) {}
};

}  // namespace quorvel
