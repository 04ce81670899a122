// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <utility>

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

// A character of a text that the text's encoding cannot store: writing the text in another
// encoding would change the rest of it, so it is not written. The code that knows the file says
// which.
class UnstorableCharacter : public Exception {
  public:
    UnstorableCharacter(char32_t character, std::size_t line, std::string encoding)
        : Exception("The character " + codePointName(character) + " on line " +
                    std::to_string(line) + " cannot be stored in " + encoding),
          character_(character),
          line_(line),
          encoding_(std::move(encoding)) {}
    char32_t character() const { return character_; }
    std::size_t line() const { return line_; }
    const std::string& encoding() const { return encoding_; }

    // "U+042F".
    static std::string codePointName(char32_t character) {
        char name[16];
        std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(character));
        return name;
    }

  private:
    char32_t character_;
    std::size_t line_;
    std::string encoding_;
};

}  // namespace quorvel
