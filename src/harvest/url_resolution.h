// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

// A link's address as a browser takes it from the page (UTF-8): without the spaces and control
// characters before and after it, and without the tabs and line breaks inside it; what a URI
// cannot hold as it is (a space, a character past ASCII, a stray "%"), percent-encoded.
std::string cleanedAddress(std::string_view address);

// The address resolved against base (an absolute URI), as RFC 3986 section 5 resolves a
// reference, by uriparser; none where either does not parse as a URI.
std::optional<std::string> resolveAddress(std::string_view base, std::string_view address);

// The file:// URL of a local file, its path made absolute from the current directory.
std::string fileUrl(const std::string& path);

// Whether a URL's scheme is http or https, in any letter case.
bool isHttpUrl(std::string_view url);

}  // namespace quorvel
