// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "page_output.h"

#include <array>
#include <cstdio>

#include "line_breaks.h"
#include "link_conversion.h"
#include "text_decoding.h"
#include "url_resolution.h"

namespace quorvel {
namespace {

void appendCsvField(std::string_view field, std::string& out) {
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
        out.append(field);
        return;
    }
    out.push_back('"');
    for (const char c : field) {
        if (c == '"') {
            out.push_back('"');
        }
        out.push_back(c);
    }
    out.push_back('"');
}

void appendJsonString(std::string_view text, std::string& out) {
    out.push_back('"');
    for (const char c : text) {
        switch (c) {
            case '"':
                out.append("\\\"");
                break;
            case '\\':
                out.append("\\\\");
                break;
            case '\n':
                out.append("\\n");
                break;
            case '\r':
                out.append("\\r");
                break;
            case '\t':
                out.append("\\t");
                break;
            case '\b':
                out.append("\\b");
                break;
            case '\f':
                out.append("\\f");
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    std::array<char, 8> escaped{};
                    std::snprintf(escaped.data(), escaped.size(), "\\u%04x",
                                  static_cast<unsigned>(static_cast<unsigned char>(c)));
                    out.append(escaped.data(), 6);
                } else {
                    out.push_back(c);
                }
        }
    }
    out.push_back('"');
}

// The encoding a page's link texts are read in: an archive's HTTP charset where it names one
// of the standard's (but UTF-16, whose pages announce themselves), else the list's own.
std::string textEncoding(const PageScan::Result& page, const PageOrigin& origin) {
    if (origin.httpCharset && page.listEncoding == page.encoding.name) {
        if (const auto named = encodingForLabel(*origin.httpCharset);
            named && !named->starts_with("UTF-16") && *named != "replacement") {
            return std::string(*named);
        }
    }
    return page.listEncoding;
}

struct Row {
    std::string_view page;
    std::string address;
    std::string text;
    std::optional<std::string> url;
};

void appendRow(const Row& row, const OutputOptions& options, std::string& out) {
    if (options.format == OutputFormat::Csv) {
        appendCsvField(row.page, out);
        out.push_back(',');
        appendCsvField(row.address, out);
        out.push_back(',');
        appendCsvField(row.text, out);
        if (options.resolve) {
            out.push_back(',');
            appendCsvField(row.url.value_or(""), out);
        }
        out.append("\r\n");
        return;
    }
    out.append("{\"page\":");
    appendJsonString(row.page, out);
    out.append(",\"address\":");
    appendJsonString(row.address, out);
    out.append(",\"text\":");
    appendJsonString(row.text, out);
    if (options.resolve) {
        out.append(",\"url\":");
        if (row.url) {
            appendJsonString(*row.url, out);
        } else {
            out.append("null");
        }
    }
    out.append("}\n");
}

}  // namespace

std::string outputHeader(const OutputOptions& options) {
    if (options.format != OutputFormat::Csv) {
        return {};
    }
    return options.resolve ? "page,address,text,url\r\n" : "page,address,text\r\n";
}

void appendPageOutput(const PageScan::Result& page, const PageOrigin& origin,
                      const OutputOptions& options, std::string& out) {
    if (options.format == OutputFormat::Records) {
        out.append(page.records);
        return;
    }
    LinkLineMaker maker(options.separator);
    if (options.format == OutputFormat::Lines) {
        forEachLine(page.records, [&](std::string_view record) {
            if (const auto line = maker(record)) {
                out.append(*line).append("\r\n");
            }
        });
        return;
    }
    const TextDecoder decoder(textEncoding(page, origin));
    const TextDecoder names("UTF-8");
    const std::string pageName = names.toUtf8(origin.name);
    std::string base = origin.address;
    if (options.resolve && page.baseHref) {
        if (auto resolved = resolveAddress(base, cleanedAddress(decoder.toUtf8(*page.baseHref)))) {
            base = std::move(*resolved);
        }
    }
    forEachLine(page.records, [&](std::string_view record) {
        const auto parts = maker.parts(record, options.resolve);
        if (!parts) {
            return;
        }
        Row row{pageName, decoder.toUtf8(parts->address), decoder.toUtf8(parts->text), {}};
        if (options.resolve) {
            row.url = resolveAddress(base, cleanedAddress(row.address));
            if (!row.url || !isHttpUrl(*row.url)) {
                return;
            }
        }
        appendRow(row, options, out);
    });
}

}  // namespace quorvel
