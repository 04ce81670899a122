// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "extract_edition.h"
#include "extract_view.h"

namespace quorvel {

// Finds key (upper case, ending with a double quote, such as HREF=") in the line in any letter
// case. When found, the line is cut to begin right after the key and the value is everything
// before the next double quote (empty when there is none). When not found, the line stays and
// the value is empty. The value points into the line's text.
std::string_view ExtractAttrValue(std::string_view key, std::string_view& line);

// Makes the link line "address<separator>text" of an anchor record, or nothing when the record
// has no double-quoted href value containing "HTTP" in some letter case. Its buffers serve
// record after record.
class LinkLineMaker {
  public:
    explicit LinkLineMaker(std::string_view separator) : separator_(separator) {}

    // The line stays valid until the next call.
    std::optional<std::string_view> operator()(std::string_view record);

    // The two parts of the record's link line, as operator() joins them; with anyAddress, of
    // any record with a non-empty double-quoted href value, "HTTP" in it or not. Valid until the
    // next call.
    struct Parts {
        std::string_view address;
        std::string_view text;
    };
    std::optional<Parts> parts(std::string_view record, bool anyAddress = false);

  private:
    std::string separator_;
    std::string withSpaces_;
    std::string linkLine_;
};

std::optional<std::string> linkLineFromRecord(std::string_view record, std::string_view separator);

// The "Convert to CSV" work: opens the working file (the view is emptied only once it is open,
// so a missing working file leaves the view alone), appends a link line per usable record
// with a running count, then after the pause shows the summary and focuses the view.
void convertToCsv(ExtractView& view, const ExtractEdition& edition,
                  std::chrono::milliseconds pause = std::chrono::milliseconds(300));

}  // namespace quorvel
