#include "text_ops.h"

#include <algorithm>
#include <charconv>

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
    if (text.empty() || pattern.empty() || pattern.size() > text.size()) {
        return 0;
    }
    const std::size_t last = text.size() - pattern.size();
    for (std::size_t at = 0; at <= last; ++at) {
        std::size_t k = 0;
        while (k < pattern.size() && ansiUpperChar(text[at + k]) == pattern[k]) {
            ++k;
        }
        if (k == pattern.size()) {
            return at + 1;
        }
    }
    return 0;
}

std::string replaceAllIgnoreCase(std::string_view text, std::string_view pattern,
                                 std::string_view replacement) {
    const std::string upperPattern = ansiUpper(pattern);
    std::string result;
    result.reserve(text.size());
    std::string_view rest = text;
    for (;;) {
        const std::size_t at = findInUpper(rest, upperPattern);
        if (at == 0) {
            break;
        }
        result.append(rest.substr(0, at - 1));
        result.append(replacement);
        rest.remove_prefix(at - 1 + pattern.size());
    }
    result.append(rest);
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

std::string decimal(long long value) {
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    return std::string(digits, result.ptr);
}

bool hasDoubleSpace(std::string_view text) { return text.find("  ") != std::string_view::npos; }

void collapseSpaces(std::string& text) {
    const std::size_t first = text.find("  ");
    if (first == std::string::npos) {
        return;
    }
    std::size_t out = first + 1;
    bool afterSpace = true;
    for (std::size_t in = first + 2; in < text.size(); ++in) {
        const char c = text[in];
        if (c == ' ' && afterSpace) {
            continue;
        }
        afterSpace = c == ' ';
        text[out++] = c;
    }
    text.resize(out);
}

}  // namespace quorvel
