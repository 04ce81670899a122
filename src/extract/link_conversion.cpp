// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "link_conversion.h"

#include "line_file.h"
#include "status_text.h"
#include "text_ops.h"

namespace quorvel {

std::string_view ExtractAttrValue(std::string_view key, std::string_view& line) {
    const std::size_t at = findInUpper(line, key);
    if (at == 0) {
        return {};
    }
    line.remove_prefix(at + key.size() - 1);
    const std::size_t quote = line.find('"');
    return quote == std::string_view::npos ? std::string_view{} : line.substr(0, quote);
}

namespace {

// "<a" or "<A": exactly where the upper-cased line holds "<A".
bool containsAnchorOpening(std::string_view line) {
    return findInUpper(line, "<A") != 0;
}

// The text of a link whose href has been cut off the front of line.
std::string_view linkText(std::string_view& line) {
    if (findInUpper(line, "IMG") != 0) {
        const std::string_view alt = ExtractAttrValue("ALT=\"", line);
        return alt.empty() ? ExtractAttrValue("SRC=\"", line) : alt;
    }
    const auto g = static_cast<long long>(find(line, ">"));
    const auto t = static_cast<long long>(find(line, "<"));
    return subText(line, g + 1, t - g - 1);
}

}  // namespace

std::optional<std::string_view> LinkLineMaker::operator()(std::string_view record) {
    std::string_view line = record;
    if (findInUpper(record, "&NBSP;") != 0) {
        replaceAllIgnoreCaseInto(record, "&nbsp;", " ", withSpaces_);
        line = withSpaces_;
    }
    if (!containsAnchorOpening(line)) {
        return std::nullopt;
    }
    const std::string_view address = ExtractAttrValue("HREF=\"", line);
    if (address.empty() || findInUpper(address, "HTTP") == 0) {
        return std::nullopt;
    }
    const std::string_view text = linkText(line);
    linkLine_.assign(address).append(separator_).append(text);
    return std::string_view(linkLine_);
}

std::optional<std::string> linkLineFromRecord(std::string_view record, std::string_view separator) {
    LinkLineMaker maker(separator);
    const std::optional<std::string_view> line = maker(record);
    return line ? std::optional<std::string>(*line) : std::nullopt;
}

void convertToCsv(ExtractView& view, const ExtractEdition& edition,
                  std::chrono::milliseconds pause) {
    LineFile records(kWorkingFileName);
    view.clearView();
    LinkLineMaker makeLinkLine(edition.separator);
    WritingLineStatus status;
    long long count = 0;
    records.forEachLine([&](std::string_view record) {
        if (const auto linkLine = makeLinkLine(record)) {
            view.appendLine(*linkLine);
            ++count;
            view.setStatusText(status.next());
        }
        view.inputRead(records.bytesRead(), records.size());
    });
    view.pauseUnserviced(pause);
    view.setStatusText(foundLinksStatus(count));
    view.focusView();
}

}  // namespace quorvel
