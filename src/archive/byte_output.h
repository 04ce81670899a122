// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string_view>

namespace quorvel {

// The next stage of a chain of decoders: takes bytes that are valid only during the call.
class ByteOutput {
  public:
    virtual ~ByteOutput() = default;
    virtual void write(std::string_view bytes) = 0;

  protected:
    ByteOutput() = default;
    ByteOutput(const ByteOutput&) = default;
    ByteOutput& operator=(const ByteOutput&) = default;
    ByteOutput(ByteOutput&&) = default;
    ByteOutput& operator=(ByteOutput&&) = default;
};

}  // namespace quorvel
