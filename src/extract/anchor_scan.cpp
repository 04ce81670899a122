#include "anchor_scan.h"

#include "line_list.h"
#include "line_sort.h"
#include "status_text.h"
#include "text_ops.h"

namespace quorvel {

void AnchorScanner::scanLine(std::string_view line) {
    std::string_view rest = line;
    if (hasDoubleSpace(line)) {
        collapsedLine_.assign(line);
        collapseSpaces(collapsedLine_);
        rest = collapsedLine_;
    }
    // Only a "<" can open or close a capture, so the bytes between two of them are taken (or
    // left) as one piece. The tests look only at what is left of this line, never the next one.
    const std::size_t size = rest.size();
    std::size_t lt = rest.find('<');
    if (capturing_) {
        capture_.append(rest.substr(0, lt));
    }
    while (lt != std::string_view::npos) {
        const std::size_t next = rest.find('<', lt + 1);
        if (lt + 1 < size && ansiUpperChar(rest[lt + 1]) == 'A') {
            capturing_ = true;
        }
        if (capturing_) {
            capture_.push_back('<');
        }
        if (lt + 2 < size && rest[lt + 1] == '/' && ansiUpperChar(rest[lt + 2]) == 'A') {
            capturing_ = false;
            writeRecord();
        }
        if (capturing_) {
            const std::size_t end = next == std::string_view::npos ? size : next;
            capture_.append(rest.substr(lt + 1, end - lt - 1));
        }
        lt = next;
    }
}

void AnchorScanner::writeRecord() {
    capture_.append("/a><br>");
    // Lines are collapsed already; this joins a space that ends one line to one that starts
    // the next.
    collapseSpaces(capture_);
    view_.appendLine(capture_);
    capture_.clear();
    ++records_;
    view_.setStatusText(writingLineStatus(records_));
}

void scanAnchors(ExtractView& view, const std::string& htmlPath, const ExtractEdition& edition) {
    {
        const LineList lines = LineList::loadFromFile(htmlPath);
        view.clearView();
        AnchorScanner scanner(view);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            scanner.scanLine(lines[i]);
        }
    }
    if (edition.hasSortStep && view.sortChecked()) {
        LineList records(view.viewText());
        sortLines(records, LocaleCollator(collationLocaleFromEnvironment()));
        view.setViewText(records.joined());
    }
    view.saveViewText(kWorkingFileName);
}

}  // namespace quorvel
