// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "locale_collator.h"
#include "text_codec.h"

namespace quorvel {

// The collation order of lines whose bytes are all in one encoding. Each one has a collator of
// its own, so that each thread of a sort can have its own order. Lines are known by where they
// lie: their text must not change while the order is in use.
class RecordOrder {
  public:
    RecordOrder(LocaleCollator collator, ByteEncoding encoding)
        : collator_(std::move(collator)), encoding_(encoding) {}

    // Negative, zero or positive as left sorts before, with or after right. Here, where a sort
    // calls it, for the lines of a UTF-8 list.
    int compare(std::string_view left, std::string_view right) {
        if (encoding_ == ByteEncoding::Utf8) {
            return collator_.compareUtf8(left, right);
        }
        return compareConverted(left, right);
    }
    bool before(std::string_view left, std::string_view right) { return compare(left, right) < 0; }

  private:
    // A Windows-1252 line in UTF-8. A sort compares the same line several times running, on the
    // same side, so the last one converted on each side is kept.
    struct Converted {
        std::string_view line;
        std::string utf8;
    };

    // Windows-1252 lines compared as UTF-8.
    int compareConverted(std::string_view left, std::string_view right);
    // The line as UTF-8: the line itself when it is ASCII, which reads the same in both
    // encodings; otherwise converted.
    static std::string_view asUtf8(std::string_view line, Converted& converted);

    LocaleCollator collator_;
    ByteEncoding encoding_;
    Converted left_;
    Converted right_;
};

}  // namespace quorvel
