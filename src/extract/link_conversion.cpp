// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "link_conversion.h"

#include <algorithm>

#include "byte_search.h"
#include "line_file.h"
#include "status_text.h"
#include "text_ops.h"

namespace quorvel {

std::string_view ExtractAttrValue(std::string_view key, std::string_view& line) {
    const std::size_t at = findInAsciiUpper(line, key);
    if (at == npos) {
        return {};
    }
    line.remove_prefix(at + key.size());
    const std::size_t quote = line.find('"');
    return quote == std::string_view::npos ? std::string_view{} : line.substr(0, quote);
}

namespace {

// "<a" or "<A": exactly where the upper-cased line holds "<A".
bool containsAnchorOpening(std::string_view line) {
    return findInAsciiUpper(line, "<A") != npos;
}

// The count bytes from a 1-based start, clamped: a start below 1 counts as 1; a count of zero
// or less, or a start past the end, gives nothing; a count that runs past the end stops there.
std::string_view subText(std::string_view text, long long start, long long count) {
    if (start < 1) {
        start = 1;
    }
    const auto length = static_cast<long long>(text.size());
    if (count <= 0 || start > length) {
        return {};
    }
    return text.substr(static_cast<std::size_t>(start - 1),
                       static_cast<std::size_t>(std::min(count, length - start + 1)));
}

// The text of a link whose href has been cut off the front of line.
std::string_view linkText(std::string_view& line) {
    if (findInAsciiUpper(line, "IMG") != npos) {
        const std::string_view alt = ExtractAttrValue("ALT=\"", line);
        return alt.empty() ? ExtractAttrValue("SRC=\"", line) : alt;
    }
    // Between the first ">" and the first "<", in the rule's own 1-based arithmetic (0 for
    // none), not the 0-based positions used elsewhere: its clamping gives the results users rely
    // on when the line has no ">" (all before the first "<"), no "<", or "<" first (nothing).
    const auto oneBased = [](std::size_t at) {
        return at == npos ? 0LL : static_cast<long long>(at) + 1;
    };
    const long long g = oneBased(line.find('>'));
    const long long t = oneBased(line.find('<'));
    return subText(line, g + 1, t - g - 1);
}

}  // namespace

std::optional<LinkLineMaker::Parts> LinkLineMaker::parts(std::string_view record, bool anyAddress) {
    std::string_view line = record;
    if (findInAsciiUpper(record, "&NBSP;") != npos) {
        replaceAllIgnoreCaseInto(record, "&nbsp;", " ", withSpaces_);
        line = withSpaces_;
    }
    if (!containsAnchorOpening(line)) {
        return std::nullopt;
    }
    const std::string_view address = ExtractAttrValue("HREF=\"", line);
    if (address.empty() || (!anyAddress && findInAsciiUpper(address, "HTTP") == npos)) {
        return std::nullopt;
    }
    return Parts{address, linkText(line)};
}

std::optional<std::string_view> LinkLineMaker::operator()(std::string_view record) {
    const std::optional<Parts> found = parts(record);
    if (!found) {
        return std::nullopt;
    }
    linkLine_.assign(found->address).append(separator_).append(found->text);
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
    const std::string encoding = view.workingFileEncoding(kWorkingFileName);
    view.clearView();
    view.setTextEncoding(encoding);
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
