// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Which encoding a page's bytes are in, found as a browser finds it: a byte-order mark, else the
// encoding the page declares in an XML declaration or a meta element, else UTF-8 where the bytes
// are valid UTF-8, else a guess of ICU's detector when it is confident, else the encoding browsers
// suggest for the user's language (windows-1252 for most). Encodings are named and labels read as
// the WHATWG Encoding Standard names and reads them.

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

// The encoding a label in a page's declaration names: the standard's, as encodingForLabel reads
// it; else, for a label ICU's converters know ("IBM855", "cp437"), the standard's encoding that
// converter is (ICU's "MacCyrillic" is x-mac-cyrillic), or ICU's name for it. Only encodings whose
// ASCII is ASCII, one byte a character, as a page's markup must be.
std::optional<std::string> encodingForDeclaredLabel(std::string_view label);

// The encoding an XML declaration at the very start of the bytes declares (<?xml version="1.0"
// encoding="koi8-r"?>, as XHTML pages and feeds declare it), its label read as
// encodingForDeclaredLabel reads it. A declared UTF-16 is UTF-8, as for a meta element.
std::optional<std::string> xmlDeclaredEncoding(std::string_view bytes);

// The encoding a meta element in the bytes declares (<meta charset=...>, or <meta
// http-equiv="Content-Type" content="...; charset=...">), found as the HTML standard's prescan
// finds it: outside comments and other tags' attributes, the first usable declaration. A
// declared UTF-16 is UTF-8 (a page that is really UTF-16 starts with a mark). Labels are read as
// encodingForDeclaredLabel reads them. Reads all of bytes: give it the first kPrescanBytes.
std::optional<std::string> declaredEncoding(std::string_view bytes);

// The encoding the HTML standard suggests where a page tells nothing, for a user of this locale
// ("ru_RU.UTF-8": windows-1251; "ja_JP": Shift_JIS; "zh_TW": Big5); windows-1252 for most.
std::string_view suggestedEncodingForLocale(std::string_view locale);

// The user's locale for messages, from LC_ALL, LC_MESSAGES, LANG, as the environment has it.
std::string messagesLocaleFromEnvironment();

// The encoding of a page that starts with these bytes; reads at most kEncodingDetectionBytes.
// wholePage says whether they are all of it (a cut may fall inside a UTF-8 sequence); fallback is
// the encoding taken when nothing tells (suggestedEncodingForLocale's).
PageEncoding detectPageEncoding(std::string_view bytes, bool wholePage = true,
                                std::string_view fallback = "windows-1252");

// The name ICU's converters (ucnv) know an encoding of the standard by, or one that
// encodingForDeclaredLabel named by ICU's name; none for the two that are not text
// ("replacement", "x-user-defined").
std::optional<const char*> icuConverterName(std::string_view encoding);

}  // namespace quorvel
