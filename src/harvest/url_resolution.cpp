// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "url_resolution.h"

#include <unistd.h>
#include <uriparser/Uri.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

namespace quorvel {
namespace {

// The characters a URI holds as they are (RFC 3986: unreserved, reserved, and "%" of an escape).
bool keptInUri(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
        return true;
    }
    static constexpr std::string_view kOthers = "-._~:/?#[]@!$&'()*+,;=";
    return kOthers.find(static_cast<char>(c)) != std::string_view::npos;
}

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

void appendEscaped(unsigned char c, std::string& out) {
    std::array<char, 4> escaped{};
    std::snprintf(escaped.data(), escaped.size(), "%%%02X", c);
    out.append(escaped.data(), 3);
}

// A parsed URI, freed on every way out.
class ParsedUri {
  public:
    explicit ParsedUri(std::string text) : text_(std::move(text)) {
        const char* errorAt = nullptr;
        parsed_ = uriParseSingleUriA(&uri_, text_.c_str(), &errorAt) == URI_SUCCESS;
    }
    ParsedUri(const ParsedUri&) = delete;
    ParsedUri& operator=(const ParsedUri&) = delete;
    ~ParsedUri() { uriFreeUriMembersA(&uri_); }

    bool parsed() const { return parsed_; }
    UriUriA* get() { return &uri_; }

  private:
    std::string text_;  // the URI points into it
    UriUriA uri_{};
    bool parsed_ = false;
};

std::optional<std::string> textOf(const UriUriA* uri) {
    int chars = 0;
    if (uriToStringCharsRequiredA(uri, &chars) != URI_SUCCESS) {
        return std::nullopt;
    }
    std::vector<char> text(static_cast<std::size_t>(chars) + 1);
    if (uriToStringA(text.data(), uri, chars + 1, nullptr) != URI_SUCCESS) {
        return std::nullopt;
    }
    return std::string(text.data());
}

}  // namespace

std::string cleanedAddress(std::string_view address) {
    const auto isSpaceOrControl = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
    while (!address.empty() && isSpaceOrControl(address.front())) {
        address.remove_prefix(1);
    }
    while (!address.empty() && isSpaceOrControl(address.back())) {
        address.remove_suffix(1);
    }
    std::string cleaned;
    for (std::size_t at = 0; at < address.size(); ++at) {
        const auto c = static_cast<unsigned char>(address[at]);
        if (c == '\t' || c == '\n' || c == '\r') {
            continue;
        }
        const bool escape = c == '%' && at + 2 < address.size() && isHexDigit(address[at + 1]) &&
                            isHexDigit(address[at + 2]);
        if (escape || (c != '%' && keptInUri(c))) {
            cleaned.push_back(static_cast<char>(c));
        } else {
            appendEscaped(c, cleaned);
        }
    }
    return cleaned;
}

std::optional<std::string> resolveAddress(std::string_view base, std::string_view address) {
    ParsedUri baseUri{std::string(base)};
    ParsedUri reference{std::string(address)};
    if (!baseUri.parsed() || !reference.parsed()) {
        return std::nullopt;
    }
    UriUriA resolved{};
    if (uriAddBaseUriA(&resolved, reference.get(), baseUri.get()) != URI_SUCCESS) {
        uriFreeUriMembersA(&resolved);
        return std::nullopt;
    }
    std::optional<std::string> text = textOf(&resolved);
    uriFreeUriMembersA(&resolved);
    return text;
}

std::string fileUrl(const std::string& path) {
    std::string absolute = path;
    if (!path.starts_with('/')) {
        std::vector<char> folder(4096);
        while (::getcwd(folder.data(), folder.size()) == nullptr && folder.size() < (1u << 20)) {
            folder.resize(folder.size() * 2);
        }
        absolute = std::string(folder.data()) + '/' + path;
    }
    std::string url = "file://";
    for (const char c : absolute) {
        const auto byte = static_cast<unsigned char>(c);
        if (keptInUri(byte) && c != '?' && c != '#' && c != '[' && c != ']') {
            url.push_back(c);
        } else {
            appendEscaped(byte, url);
        }
    }
    return url;
}

bool isHttpUrl(std::string_view url) {
    const auto startsWith = [&](std::string_view scheme) {
        return url.size() >= scheme.size() &&
               std::equal(scheme.begin(), scheme.end(), url.begin(), [](char lower, char c) {
                   return (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) == lower;
               });
    };
    return startsWith("http://") || startsWith("https://");
}

}  // namespace quorvel
