// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "header_fields.h"

#include <algorithm>
#include <cstddef>

namespace quorvel {

namespace {

char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The parameter's value after "name=", quotes taken off; npos-like empty when absent.
std::string_view parameterValue(std::string_view contentType, std::string_view name) {
    std::size_t at = contentType.find(';');
    while (at != std::string_view::npos) {
        const std::size_t next = contentType.find(';', at + 1);
        const std::string_view parameter = trimmed(contentType.substr(at + 1, next - at - 1));
        const std::size_t equals = parameter.find('=');
        if (equals != std::string_view::npos &&
            equalsIgnoringCase(trimmed(parameter.substr(0, equals)), name)) {
            std::string_view value = trimmed(parameter.substr(equals + 1));
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
                value = value.substr(1, value.size() - 2);
            }
            return value;
        }
        at = next;
    }
    return {};
}

}  // namespace

bool HeaderFields::read(std::string_view header) {
    fields_.clear();
    bool wellFormed = true;
    std::size_t lineStart = header.find('\n');
    while (lineStart != std::string_view::npos && lineStart + 1 < header.size()) {
        ++lineStart;
        const std::size_t lineEnd = std::min(header.find('\n', lineStart), header.size());
        const std::string_view line = header.substr(lineStart, lineEnd - lineStart);
        lineStart = lineEnd < header.size() ? lineEnd : std::string_view::npos;
        if (trimmed(line).empty()) {
            continue;
        }
        if ((line.front() == ' ' || line.front() == '\t') && !fields_.empty()) {
            // A folded line: the value runs on over it, line break and all, which trimming
            // at the ends leaves inside.
            Field& last = fields_.back();
            const char* const end = line.data() + line.size();
            last.value = trimmed(std::string_view(
                last.value.data(), static_cast<std::size_t>(end - last.value.data())));
            continue;
        }
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) {
            wellFormed = false;
            continue;
        }
        fields_.push_back({trimmed(line.substr(0, colon)), trimmed(line.substr(colon + 1))});
    }
    return wellFormed;
}

std::string_view HeaderFields::value(std::string_view name) const {
    const auto found = std::find_if(fields_.begin(), fields_.end(), [&](const Field& field) {
        return equalsIgnoringCase(field.name, name);
    });
    return found == fields_.end() ? std::string_view() : found->value;
}

bool HeaderFields::has(std::string_view name) const {
    return std::any_of(fields_.begin(), fields_.end(),
                       [&](const Field& field) { return equalsIgnoringCase(field.name, name); });
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return lowerAscii(x) == lowerAscii(y);
           });
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

std::string_view firstLine(std::string_view header) {
    std::string_view line = header.substr(0, header.find('\n'));
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    return line;
}

std::string_view mediaTypeOf(std::string_view contentType) {
    return trimmed(contentType.substr(0, contentType.find(';')));
}

bool isHtmlContentType(std::string_view contentType) {
    const std::string_view type = mediaTypeOf(contentType);
    return equalsIgnoringCase(type, "text/html") ||
           equalsIgnoringCase(type, "application/xhtml+xml");
}

std::string charsetOf(std::string_view contentType) {
    return std::string(parameterValue(contentType, "charset"));
}

bool listHasToken(std::string_view list, std::string_view token) {
    std::size_t start = 0;
    while (start <= list.size()) {
        const std::size_t comma = std::min(list.find(',', start), list.size());
        if (equalsIgnoringCase(trimmed(list.substr(start, comma - start)), token)) {
            return true;
        }
        start = comma + 1;
    }
    return false;
}

std::string_view unbracketedUri(std::string_view uri) {
    uri = trimmed(uri);
    if (uri.size() >= 2 && uri.front() == '<' && uri.back() == '>') {
        uri = trimmed(uri.substr(1, uri.size() - 2));
    }
    return uri;
}

}  // namespace quorvel
