// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "page_encoding.h"

#include <unicode/ucsdet.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "text_codec.h"

namespace quorvel {
namespace {

struct Label {
    std::string_view label;
    std::string_view encoding;
};

// The standard's table, one row per label.
constexpr Label kLabels[] = {
#include "whatwg_labels.inc"
};

bool isSpace(char c) {
    return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Whether the bytes at position start with word, in ASCII letters of either case.
bool startsWithAt(std::string_view bytes, std::size_t position, std::string_view word) {
    if (bytes.size() - position < word.size()) {
        return false;
    }
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (lower(bytes[position + i]) != word[i]) {
            return false;
        }
    }
    return true;
}

// The HTML standard's prescan, over bytes that may end anywhere: reaching their end ends it.
class Prescan {
  public:
    explicit Prescan(std::string_view bytes) : bytes_(bytes) {}

    std::optional<std::string_view> run() {
        for (; at_ < bytes_.size(); ++at_) {
            if (startsWithAt(bytes_, at_, "<!--")) {
                // To the ">" of the first "-->", whose dashes may be those of "<!--".
                const std::size_t end = bytes_.find("-->", at_ + 2);
                if (end == std::string_view::npos) {
                    return std::nullopt;
                }
                at_ = end + 2;
            } else if (startsWithAt(bytes_, at_, "<meta") && at_ + 5 < bytes_.size() &&
                       (isSpace(bytes_[at_ + 5]) || bytes_[at_ + 5] == '/')) {
                at_ += 5;
                const std::optional<std::string_view> found = meta();
                if (found) {
                    return found;
                }
                if (at_ >= bytes_.size()) {
                    return std::nullopt;
                }
            } else if (tagStart()) {
                skipTag();
            } else if (startsWithAt(bytes_, at_, "<!") || startsWithAt(bytes_, at_, "</") ||
                       startsWithAt(bytes_, at_, "<?")) {
                at_ = bytes_.find('>', at_ + 1);
                if (at_ == std::string_view::npos) {
                    return std::nullopt;
                }
            }
        }
        return std::nullopt;
    }

  private:
    struct Attribute {
        std::string name;
        std::string value;
    };

    bool tagStart() const {
        if (bytes_[at_] != '<') {
            return false;
        }
        const std::size_t letter =
            at_ + (at_ + 1 < bytes_.size() && bytes_[at_ + 1] == '/' ? 2 : 1);
        return letter < bytes_.size() && isLetter(bytes_[letter]);
    }

    // Past the tag's name, then past its attributes.
    void skipTag() {
        while (at_ < bytes_.size() && !isSpace(bytes_[at_]) && bytes_[at_] != '>') {
            ++at_;
        }
        while (attribute()) {
        }
    }

    // A meta element's attributes, and the encoding they declare, if they declare one usably.
    std::optional<std::string_view> meta() {
        std::vector<std::string> seen;
        bool gotPragma = false;
        std::optional<bool> needPragma;
        bool charsetFound = false;
        std::optional<std::string_view> charset;  // none where the label is not the standard's
        while (const std::optional<Attribute> attr = attribute()) {
            if (std::find(seen.begin(), seen.end(), attr->name) != seen.end()) {
                continue;
            }
            seen.push_back(attr->name);
            if (attr->name == "http-equiv") {
                gotPragma = gotPragma || attr->value == "content-type";
            } else if (attr->name == "content") {
                const auto label = charsetInContent(attr->value);
                const auto encoding = label ? encodingForLabel(*label) : std::nullopt;
                if (encoding && !charsetFound) {
                    charset = encoding;
                    charsetFound = true;
                    needPragma = true;
                }
            } else if (attr->name == "charset") {
                charset = encodingForLabel(attr->value);
                charsetFound = true;
                needPragma = false;
            }
        }
        if (!needPragma || (*needPragma && !gotPragma) || !charset) {
            return std::nullopt;
        }
        const std::string_view encoding = *charset;
        if (encoding == "UTF-16BE" || encoding == "UTF-16LE") {
            return "UTF-8";
        }
        if (encoding == "x-user-defined") {
            return "windows-1252";
        }
        return encoding;
    }

    // The standard's "get an attribute": none at the tag's end, or at the end of the bytes
    // (where at_ is left past them).
    std::optional<Attribute> attribute() {
        while (at_ < bytes_.size() && (isSpace(bytes_[at_]) || bytes_[at_] == '/')) {
            ++at_;
        }
        if (at_ >= bytes_.size() || bytes_[at_] == '>') {
            return std::nullopt;
        }
        Attribute attr;
        for (;; ++at_) {
            if (at_ >= bytes_.size()) {
                return std::nullopt;
            }
            const char c = bytes_[at_];
            if (c == '=' && !attr.name.empty()) {
                ++at_;
                return value(std::move(attr));
            }
            if (isSpace(c)) {
                break;
            }
            if (c == '/' || c == '>') {
                return attr;
            }
            attr.name += lower(c);
        }
        while (at_ < bytes_.size() && isSpace(bytes_[at_])) {
            ++at_;
        }
        if (at_ >= bytes_.size()) {
            return std::nullopt;
        }
        if (bytes_[at_] != '=') {
            return attr;
        }
        ++at_;
        return value(std::move(attr));
    }

    std::optional<Attribute> value(Attribute attr) {
        while (at_ < bytes_.size() && isSpace(bytes_[at_])) {
            ++at_;
        }
        if (at_ >= bytes_.size()) {
            return std::nullopt;
        }
        const char quote = bytes_[at_];
        if (quote == '"' || quote == '\'') {
            for (++at_; at_ < bytes_.size(); ++at_) {
                if (bytes_[at_] == quote) {
                    ++at_;
                    return attr;
                }
                attr.value += lower(bytes_[at_]);
            }
            return std::nullopt;
        }
        if (quote == '>') {
            return attr;
        }
        for (; at_ < bytes_.size(); ++at_) {
            if (isSpace(bytes_[at_]) || bytes_[at_] == '>') {
                return attr;
            }
            attr.value += lower(bytes_[at_]);
        }
        return std::nullopt;
    }

    // The standard's "extract a character encoding from a meta element", on a content value
    // already in lower case: the label after "charset=".
    static std::optional<std::string_view> charsetInContent(std::string_view content) {
        std::size_t at = 0;
        while (true) {
            const std::size_t found = content.find("charset", at);
            if (found == std::string_view::npos) {
                return std::nullopt;
            }
            at = found + 7;
            while (at < content.size() && isSpace(content[at])) {
                ++at;
            }
            if (at < content.size() && content[at] == '=') {
                break;
            }
        }
        ++at;
        while (at < content.size() && isSpace(content[at])) {
            ++at;
        }
        if (at >= content.size()) {
            return std::nullopt;
        }
        const char quote = content[at];
        if (quote == '"' || quote == '\'') {
            const std::size_t end = content.find(quote, at + 1);
            if (end == std::string_view::npos) {
                return std::nullopt;
            }
            return content.substr(at + 1, end - at - 1);
        }
        std::size_t end = at;
        while (end < content.size() && !isSpace(content[end]) && content[end] != ';') {
            ++end;
        }
        return content.substr(at, end - at);
    }

    std::string_view bytes_;
    std::size_t at_ = 0;
};

// A cut through a page may end inside a UTF-8 sequence: those last bytes are not judged.
std::string_view withoutCutSequence(std::string_view bytes) {
    for (std::size_t back = 1; back <= std::min<std::size_t>(3, bytes.size()); ++back) {
        const auto byte = static_cast<unsigned char>(bytes[bytes.size() - back]);
        if ((byte & 0xC0) != 0x80) {
            const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
            return length > back ? bytes.substr(0, bytes.size() - back) : bytes;
        }
    }
    return bytes;
}

// ICU's detector, on the page's text with its markup left out, when it is confident: enough
// bytes beyond ASCII to judge, its best match rated high enough and above every other encoding's.
// Only an encoding of the standard that is not UTF-8 or UTF-16 (the bytes are not UTF-8 by now; a
// page in UTF-16 has a mark) nor one that holds no text.
std::optional<std::string_view> confidentGuess(std::string_view bytes) {
    // ICU rates single-byte encodings low even when it is right: 4 KB of Russian prose in
    // KOI8-R, windows-1251 or ISO-8859-5 each got 19 of 100 for the right one, at most 11 for any
    // other. A few accented letters are not enough: "café crème brûlée" rated ISO-8859-2 above
    // ISO-8859-1, 200 bytes of French with 28 accented letters ISO-8859-1 at 68 to 32.
    constexpr int kConfident = 15;
    constexpr std::ptrdiff_t kEnoughBeyondAscii = 16;
    if (std::count_if(bytes.begin(), bytes.end(), [](char c) {
            return static_cast<unsigned char>(c) >= 0x80;
        }) < kEnoughBeyondAscii) {
        return std::nullopt;
    }
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UCharsetDetector, decltype(&ucsdet_close)> detector(ucsdet_open(&status),
                                                                              &ucsdet_close);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    ucsdet_enableInputFilter(detector.get(), 1);
    ucsdet_setText(detector.get(), bytes.data(), static_cast<int32_t>(bytes.size()), &status);
    int32_t count = 0;
    const UCharsetMatch** matches = ucsdet_detectAll(detector.get(), &count, &status);
    if (U_FAILURE(status) || count == 0) {
        return std::nullopt;
    }
    const auto encodingOf = [&status](const UCharsetMatch* match) {
        const char* name = ucsdet_getName(match, &status);
        return name == nullptr ? std::nullopt : encodingForLabel(name);
    };
    const std::optional<std::string_view> best = encodingOf(matches[0]);
    const int32_t confidence = ucsdet_getConfidence(matches[0], &status);
    if (U_FAILURE(status) || !best || confidence < kConfident || best->starts_with("UTF-") ||
        *best == "replacement" || *best == "x-user-defined") {
        return std::nullopt;
    }
    // Matches come best first; ICU's names for one encoding of the standard (ISO-8859-1 and
    // windows-1252) do not compete.
    for (int32_t i = 1; i < count; ++i) {
        if (encodingOf(matches[i]) != best) {
            if (ucsdet_getConfidence(matches[i], &status) >= confidence) {
                return std::nullopt;
            }
            break;
        }
    }
    return U_SUCCESS(status) ? best : std::nullopt;
}

}  // namespace

std::optional<std::string_view> encodingForLabel(std::string_view label) {
    while (!label.empty() && isSpace(label.front())) {
        label.remove_prefix(1);
    }
    while (!label.empty() && isSpace(label.back())) {
        label.remove_suffix(1);
    }
    std::string lowered(label);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(), lower);
    for (const Label& row : kLabels) {
        if (row.label == lowered) {
            return row.encoding;
        }
    }
    return std::nullopt;
}

std::optional<std::string_view> declaredEncoding(std::string_view bytes) {
    return Prescan(bytes).run();
}

PageEncoding detectPageEncoding(std::string_view bytes, bool wholePage) {
    if (bytes.size() > kEncodingDetectionBytes) {
        bytes = bytes.substr(0, kEncodingDetectionBytes);
        wholePage = false;
    }
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        return {"UTF-8", EncodingSource::ByteOrderMark, 3};
    }
    if (bytes.starts_with("\xFE\xFF")) {
        return {"UTF-16BE", EncodingSource::ByteOrderMark, 2};
    }
    if (bytes.starts_with("\xFF\xFE")) {
        return {"UTF-16LE", EncodingSource::ByteOrderMark, 2};
    }
    if (const auto declared = declaredEncoding(bytes.substr(0, kPrescanBytes));
        declared && *declared != "replacement") {
        return {std::string(*declared), EncodingSource::Declared, 0};
    }
    if (isValidUtf8(wholePage ? bytes : withoutCutSequence(bytes))) {
        return {"UTF-8", EncodingSource::Utf8, 0};
    }
    if (const auto guess = confidentGuess(bytes)) {
        return {std::string(*guess), EncodingSource::Guessed, 0};
    }
    return {"windows-1252", EncodingSource::Fallback, 0};
}

std::optional<const char*> icuConverterName(std::string_view encoding) {
    // Where ICU's converter of the same name differs from the standard's encoding, the one that
    // is the standard's (a superset, as browsers decode them).
    static constexpr std::pair<std::string_view, const char*> kDifferent[] = {
        {"GBK", "GB18030"},           {"gb18030", "GB18030"},    {"Big5", "Big5-HKSCS"},
        {"Shift_JIS", "windows-31j"}, {"EUC-KR", "windows-949"}, {"ISO-8859-8-I", "ISO-8859-8"},
        {"IBM866", "ibm-866"},
    };
    if (encoding == "replacement" || encoding == "x-user-defined") {
        return std::nullopt;
    }
    for (const auto& [name, icu] : kDifferent) {
        if (name == encoding) {
            return icu;
        }
    }
    for (const Label& row : kLabels) {
        if (row.encoding == encoding) {
            return row.encoding.data();  // the table's names are string literals
        }
    }
    return std::nullopt;
}

}  // namespace quorvel
