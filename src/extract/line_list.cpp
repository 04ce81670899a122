/*
 * Splits a text into lines held as offset and length pairs into one buffer, so reordering moves
 * only the pairs and the bytes stay put until joined() copies them out in the current order.
 */
#include "line_list.h"

#include <cstring>

#include "byte_search.h"
#include "file_io.h"

namespace quorvel {

LineList::LineList(std::string text) : text_(std::move(text)) {
    // Text from the first NUL on is dropped before any line is split.
    if (const void* nul = std::memchr(text_.data(), '\0', text_.size())) {
        text_.resize(static_cast<const char*>(nul) - text_.data());
    }
    const char* const begin = text_.data();
    const std::size_t size = text_.size();
    std::size_t lineStart = 0;
    for (;;) {
        const std::size_t at = findLineBreak(text_, lineStart);
        if (at == npos) {
            break;
        }
        spans_.push_back({lineStart, at - lineStart});
        // CR LF counts as one break: "a\r\nb" breaks at 1 and resumes at 3, while "\n\r" leaves an
        // empty line between.
        lineStart = at + ((begin[at] == '\r' && at + 1 < size && begin[at + 1] == '\n') ? 2 : 1);
    }
    // A break at the very end starts no further line, so "a\n" is one line.
    if (lineStart < size) {
        spans_.push_back({lineStart, size - lineStart});
    }
}

LineList LineList::loadFromFile(const std::string& path) { return LineList(readWholeFile(path)); }

void LineList::reorder(const std::vector<std::size_t>& order) {
    std::vector<Span> reordered;
    reordered.reserve(order.size());
    // Each entry is an old index, unchecked, so it must be below the line count; {2, 0, 1} puts
    // the third line first.
    for (const std::size_t old : order) {
        reordered.push_back(spans_[old]);
    }
    spans_ = std::move(reordered);
}

std::string LineList::joined() const {
    std::size_t total = 0;
    for (const Span& span : spans_) {
        total += span.length + 2;
    }
    std::string result;
    result.reserve(total);
    for (std::size_t i = 0; i < spans_.size(); ++i) {
        result.append((*this)[i]);
        // The last line gets CR LF too, even if the text had none.
        result.append("\r\n");
    }
    return result;
}

}  // namespace quorvel
