// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <memory>
#include <string>
#include <string_view>

struct UConverter;

namespace quorvel {

class EncodingCodec;

// Bytes of one encoding of the Encoding Standard as UTF-8 text for a reader, never refused: each
// byte sequence that is no character of the encoding becomes U+FFFD, as browsers show it. Exact
// text goes through the codec the window uses; only text that does not decode there through
// ICU's converter, which stands in the replacement character.
class TextDecoder {
  public:
    // Windows-1252 where the encoding is none ICU has (the page's list is bytes then).
    explicit TextDecoder(std::string encoding);
    TextDecoder(const TextDecoder&) = delete;
    TextDecoder& operator=(const TextDecoder&) = delete;
    ~TextDecoder();

    std::string toUtf8(std::string_view bytes) const;

  private:
    std::string encoding_;
    std::unique_ptr<EncodingCodec> codec_;
    UConverter* substituting_ = nullptr;
};

}  // namespace quorvel
