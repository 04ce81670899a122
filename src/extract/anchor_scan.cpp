#include "anchor_scan.h"

#include "byte_search.h"
#include "line_file.h"
#include "line_list.h"
#include "line_sort.h"
#include "status_text.h"
#include "text_ops.h"

namespace quorvel {

void AnchorScanner::scanLine(std::string_view rest) {
    // Only a "<" can open or close a capture, so the scan goes from one to the next. While the
    // capture is on, what it takes from this line is one stretch from captureFrom, copied when
    // the record ends or the line does. The tests look only at what is left of this line.
    //
    // The line's runs of spaces are not collapsed here: the tests look at "<" and the one or two
    // bytes after it, which are never spaces when a test holds, so they hold on the raw line
    // exactly where they hold on the collapsed one; and the record is collapsed as a whole.
    const std::size_t size = rest.size();
    std::size_t captureFrom = capturing_ ? 0 : npos;
    forEachByte(rest, '<', [&](std::size_t lt) {
        if (!capturing_ && lt + 1 < size && ansiUpperChar(rest[lt + 1]) == 'A') {
            capturing_ = true;
            captureFrom = lt;
        }
        if (lt + 2 < size && rest[lt + 1] == '/' && ansiUpperChar(rest[lt + 2]) == 'A') {
            // The "<" of the closing tag belongs to the record, if one is open.
            if (capturing_) {
                capture_.append(rest.substr(captureFrom, lt + 1 - captureFrom));
            }
            capturing_ = false;
            captureFrom = npos;
            writeRecord();
        }
    });
    if (capturing_) {
        capture_.append(rest.substr(captureFrom));
    }
}

void AnchorScanner::writeRecord() {
    capture_.append("/a><br>");
    collapseSpaces(capture_);
    view_.appendLine(capture_);
    capture_.clear();
    view_.setStatusText(status_.next());
}

void scanAnchors(ExtractView& view, const std::string& htmlPath, const ExtractEdition& edition) {
    {
        LineFile page(htmlPath);
        view.clearView();
        AnchorScanner scanner(view);
        page.forEachLine([&scanner](std::string_view line) { scanner.scanLine(line); });
    }
    if (edition.hasSortStep && view.sortChecked()) {
        LineList records(view.viewText());
        sortLines(records, LocaleCollator(collationLocaleFromEnvironment()));
        view.setViewText(records.joined());
    }
    view.saveViewText(kWorkingFileName);
}

}  // namespace quorvel
