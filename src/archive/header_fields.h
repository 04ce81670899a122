// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

// The "Name: value" lines of a WARC or HTTP header, as views into the header's bytes, which must
// outlive it. Lines end at LF, with or without CR; a line that begins with a space or a tab
// continues the one before.
class HeaderFields {
  public:
    // Reads the lines after the first (the "WARC/1.0" or status line). Returns false if a line
    // has no colon; it is left out and the others are kept.
    bool read(std::string_view header);
    // The first field of that name, in any letter case; empty where there is none.
    std::string_view value(std::string_view name) const;
    bool has(std::string_view name) const;

  private:
    struct Field {
        std::string_view name;
        std::string_view value;
    };
    std::vector<Field> fields_;
};

bool equalsIgnoringCase(std::string_view a, std::string_view b);
std::string_view trimmed(std::string_view text);
// The header's first line, without its line break.
std::string_view firstLine(std::string_view header);

// A Content-Type of an HTML page: text/html or application/xhtml+xml, parameters allowed.
bool isHtmlContentType(std::string_view contentType);
// The media type alone: what comes before the parameters, trimmed.
std::string_view mediaTypeOf(std::string_view contentType);
// The charset parameter's value, unquoted; empty where there is none.
std::string charsetOf(std::string_view contentType);
// Whether a comma-separated list (Transfer-Encoding) holds token, in any letter case.
bool listHasToken(std::string_view list, std::string_view token);
// A WARC-Target-URI without the angle brackets WARC/1.0 writers such as wget put round it.
std::string_view unbracketedUri(std::string_view uri);

}  // namespace quorvel
