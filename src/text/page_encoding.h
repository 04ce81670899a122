// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Which encoding a page's bytes are in, found as a browser finds it: a byte-order mark, else the
// encoding the page declares in a meta element, else UTF-8 where the bytes are valid UTF-8, else
// a guess of ICU's detector when it is confident, else Windows-1252. Encodings are named and
// labels read as the WHATWG Encoding Standard names and reads them.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

enum class EncodingSource { ByteOrderMark, Declared, Utf8, Guessed, Fallback };

struct PageEncoding {
    std::string name;  // the Encoding Standard's name: "UTF-8", "windows-1251", "Shift_JIS"
    EncodingSource source = EncodingSource::Fallback;
    std::size_t byteOrderMark = 0;  // its length in bytes, where the page starts with one
};

// Detection reads no more of a page than this.
inline constexpr std::size_t kEncodingDetectionBytes = 64 << 10;
// A meta element declares the encoding only within the page's first bytes.
inline constexpr std::size_t kPrescanBytes = 1024;

// The encoding a label names ("latin1" and "us-ascii" are windows-1252, "gb2312" is GBK), with
// ASCII letter case and surrounding white space ignored; none for a label the standard lacks.
std::optional<std::string_view> encodingForLabel(std::string_view label);

// The encoding a meta element in the bytes declares (<meta charset=...>, or <meta
// http-equiv="Content-Type" content="...; charset=...">), found as the HTML standard's prescan
// finds it: outside comments and other tags' attributes, the first usable declaration. A
// declared UTF-16 is UTF-8 (a page that is really UTF-16 starts with a mark). Reads all of bytes:
// give it the first kPrescanBytes.
std::optional<std::string_view> declaredEncoding(std::string_view bytes);

// The encoding of a page that starts with these bytes; reads at most kEncodingDetectionBytes.
// wholePage says whether they are all of it (a cut may fall inside a UTF-8 sequence).
PageEncoding detectPageEncoding(std::string_view bytes, bool wholePage = true);

// The name ICU's converters (ucnv) know an encoding of the standard by; none for the two that
// are not text ("replacement", "x-user-defined").
std::optional<const char*> icuConverterName(std::string_view encoding);

}  // namespace quorvel
