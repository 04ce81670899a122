#pragma once

// Fast searches over bytes for the hot loops of the scan and the conversion. Each returns the
// 0-based offset of the first match at or after from, or npos.

#include <cstddef>
#include <string_view>

namespace quorvel {

inline constexpr std::size_t npos = std::string_view::npos;

// The first of two spaces in a row.
std::size_t findDoubleSpace(std::string_view text, std::size_t from = 0);

// The first CR or LF.
std::size_t findLineBreak(std::string_view text, std::size_t from = 0);

// The first place where the ASCII upper-cased text holds pattern (which is upper case).
std::size_t findUpperPattern(std::string_view text, std::string_view pattern, std::size_t from = 0);

}  // namespace quorvel
