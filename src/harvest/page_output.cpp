// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "page_output.h"

#include "json_text.h"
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

std::size_t appendPageOutput(const PageScan::Result& page, const PageOrigin& origin,
                             const OutputOptions& options, std::string& out) {
    std::size_t written = 0;
    if (options.format == OutputFormat::Records) {
        out.append(page.records);
        forEachLine(page.records, [&](std::string_view) { ++written; });
        return written;
    }
    LinkLineMaker maker(options.separator);
    if (options.format == OutputFormat::Lines) {
        forEachLine(page.records, [&](std::string_view record) {
            if (const auto line = maker(record)) {
                out.append(*line).append("\r\n");
                ++written;
            }
        });
        return written;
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
        ++written;
    });
    return written;
}

}  // namespace quorvel
