#include "text_ops.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "byte_search.h"

namespace quorvel {

std::string ansiUpper(std::string_view text) {
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(), ansiUpperChar);
    return upper;
}

std::size_t find(std::string_view text, std::string_view pattern) {
    if (text.empty() || pattern.empty()) {
        return 0;
    }
    const std::size_t at = text.find(pattern);
    return at == std::string_view::npos ? 0 : at + 1;
}

std::size_t findInUpper(std::string_view text, std::string_view pattern) {
    const std::size_t at = findUpperPattern(text, pattern);
    return at == npos ? 0 : at + 1;
}

void replaceAllIgnoreCaseInto(std::string_view text, std::string_view pattern,
                              std::string_view replacement, std::string& result) {
    result.clear();
    const std::string upperPattern = ansiUpper(pattern);
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = findUpperPattern(text, upperPattern, from);
        if (at == npos) {
            break;
        }
        result.append(text.substr(from, at - from));
        result.append(replacement);
        from = at + pattern.size();
    }
    result.append(text.substr(from));
}

std::string replaceAllIgnoreCase(std::string_view text, std::string_view pattern,
                                 std::string_view replacement) {
    std::string result;
    replaceAllIgnoreCaseInto(text, pattern, replacement, result);
    return result;
}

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

void appendDecimal(std::string& out, long long value) {
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr);
}

std::string decimal(long long value) {
    std::string result;
    appendDecimal(result, value);
    return result;
}

bool hasDoubleSpace(std::string_view text) {
    return findDoubleSpace(text) != npos;
}

namespace {

// Calls keep(offset, length) for each stretch of text that stays once every run of spaces is cut
// to its first space, in order; returns false, calling nothing, when there is no run to cut.
template <typename Keep>
bool forEachKeptStretch(std::string_view text, Keep keep) {
    std::size_t run = findDoubleSpace(text);
    if (run == npos) {
        return false;
    }
    std::size_t from = 0;
    for (;;) {
        const std::size_t end = run == npos ? text.size() : run + 1;
        keep(from, end - from);
        if (run == npos) {
            return true;
        }
        from = run + 2;
        while (from < text.size() && text[from] == ' ') {
            ++from;
        }
        run = findDoubleSpace(text, from);
    }
}

}  // namespace

void collapseSpaces(std::string& text) {
    char* const data = text.data();
    std::size_t out = 0;
    // Each stretch moves down over the spaces dropped before it; it is read before it is written.
    if (forEachKeptStretch(text, [&](std::size_t from, std::size_t length) {
            std::memmove(data + out, data + from, length);
            out += length;
        })) {
        text.resize(out);
    }
}

}  // namespace quorvel
