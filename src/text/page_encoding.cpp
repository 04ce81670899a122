// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "page_encoding.h"

#include <uchardet/uchardet.h>
#include <unicode/ucnv.h>
#include <unicode/ucsdet.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "encoding_codec.h"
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

// A declaration read from bytes whose ASCII is ASCII cannot be true of UTF-16: such a page is
// UTF-8 (one really in UTF-16 starts with a mark).
std::string asDeclaredInAsciiBytes(std::string encoding) {
    if (encoding == "UTF-16BE" || encoding == "UTF-16LE") {
        return "UTF-8";
    }
    if (encoding == "x-user-defined") {
        return "windows-1252";
    }
    return encoding;
}

std::string_view trimmed(std::string_view label) {
    while (!label.empty() && isSpace(label.front())) {
        label.remove_prefix(1);
    }
    while (!label.empty() && isSpace(label.back())) {
        label.remove_suffix(1);
    }
    return label;
}

// Whether ICU's converter of this name reads a page as a page must be read: ASCII as ASCII, no
// shifts between character sets (UTF-7, HZ, ISO-2022 are stateful; EBCDIC and UTF-32 are not
// ASCII). Gives the converter's own name.
const char* asciiCompatibleConverter(const char* name) {
    if (*name == '\0') {
        return nullptr;  // ICU's default converter
    }
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UConverter, decltype(&ucnv_close)> converter(ucnv_open(name, &status),
                                                                       &ucnv_close);
    if (U_FAILURE(status)) {
        return nullptr;
    }
    switch (ucnv_getType(converter.get())) {
        case UCNV_SBCS:
        case UCNV_DBCS:
        case UCNV_MBCS:
        case UCNV_LATIN_1:
        case UCNV_US_ASCII:
            break;
        default:
            return nullptr;
    }
    // The characters markup is made of; IBM's PC code pages move some control codes about.
    std::string ascii = "\t\n\r";
    for (char c = ' '; c < '\x7F'; ++c) {
        ascii += c;
    }
    std::array<UChar, 256> decoded{};
    const int32_t length =
        ucnv_toUChars(converter.get(), decoded.data(), static_cast<int32_t>(decoded.size()),
                      ascii.data(), static_cast<int32_t>(ascii.size()), &status);
    if (U_FAILURE(status) || length != static_cast<int32_t>(ascii.size()) ||
        !std::equal(ascii.begin(), ascii.end(), decoded.begin(),
                    [](char byte, UChar unit) { return static_cast<UChar>(byte) == unit; })) {
        return nullptr;
    }
    const char* own = ucnv_getName(converter.get(), &status);
    // The name's storage is ICU's alias table, which outlives the converter.
    return U_SUCCESS(status) ? ucnv_getAlias(own, 0, &status) : nullptr;
}

// The HTML standard's prescan, over bytes that may end anywhere: reaching their end ends it.
class Prescan {
  public:
    explicit Prescan(std::string_view bytes) : bytes_(bytes) {}

    std::optional<std::string> run() {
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
                std::optional<std::string> found = meta();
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
    std::optional<std::string> meta() {
        std::vector<std::string> seen;
        bool gotPragma = false;
        std::optional<bool> needPragma;
        bool charsetFound = false;
        std::optional<std::string> charset;  // none where the label names no encoding
        while (const std::optional<Attribute> attr = attribute()) {
            if (std::find(seen.begin(), seen.end(), attr->name) != seen.end()) {
                continue;
            }
            seen.push_back(attr->name);
            if (attr->name == "http-equiv") {
                gotPragma = gotPragma || attr->value == "content-type";
            } else if (attr->name == "content") {
                const auto label = charsetInContent(attr->value);
                auto encoding = label ? encodingForDeclaredLabel(*label) : std::nullopt;
                if (encoding && !charsetFound) {
                    charset = std::move(encoding);
                    charsetFound = true;
                    needPragma = true;
                }
            } else if (attr->name == "charset") {
                charset = encodingForDeclaredLabel(attr->value);
                charsetFound = true;
                needPragma = false;
            }
        }
        if (!needPragma || (*needPragma && !gotPragma) || !charset) {
            return std::nullopt;
        }
        return asDeclaredInAsciiBytes(std::move(*charset));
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

bool hasAnyOf(std::string_view bytes, std::string_view which) {
    return bytes.find_first_of(which) != std::string_view::npos;
}

// uchardet's guess, named as the standard names it; none where it names nothing a page of this
// kind can be in (it is not UTF-8 by now, and the ISO-2022 family would blank the page).
// windows-1252 is what it answers for most text it cannot place, so that answer is weak:
// the caller asks further.
std::optional<std::string> uchardetGuess(std::string_view bytes) {
    static constexpr std::pair<std::string_view, std::string_view> kRenamed[] = {
        {"MAC-CYRILLIC", "x-mac-cyrillic"}, {"TIS-620", "windows-874"},
        {"ISO-8859-11", "windows-874"},     {"UHC", "EUC-KR"},
        {"ASCII", "windows-1252"},
    };
    const std::unique_ptr<std::remove_pointer_t<uchardet_t>, decltype(&uchardet_delete)> detector(
        uchardet_new(), &uchardet_delete);
    if (!detector || uchardet_handle_data(detector.get(), bytes.data(), bytes.size()) != 0) {
        return std::nullopt;
    }
    uchardet_data_end(detector.get());
    const char* named = uchardet_get_charset(detector.get());
    const std::string_view name = named == nullptr ? std::string_view() : named;
    if (name.empty()) {
        return std::nullopt;
    }
    std::optional<std::string> encoding;
    for (const auto& [theirs, ours] : kRenamed) {
        if (theirs == name) {
            encoding = std::string(ours);
        }
    }
    if (!encoding) {
        encoding = encodingForDeclaredLabel(name);
    }
    if (!encoding || encoding->starts_with("UTF-") || *encoding == "replacement") {
        return std::nullopt;
    }
    // It names the ISO encodings where the Windows ones that put letters and punctuation at
    // 0x80-0x9F are meant, and KOI8-R for Ukrainian text, whose letters KOI8-U adds where KOI8-R
    // has box drawing.
    const std::string_view c1(
        "\x80\x81\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x8D\x8E\x8F"
        "\x90\x91\x92\x93\x94\x95\x96\x97\x98\x99\x9A\x9B\x9C\x9D\x9E\x9F");
    if (*encoding == "ISO-8859-2" && hasAnyOf(bytes, c1)) {
        return "windows-1250";
    }
    if (*encoding == "ISO-8859-7" && hasAnyOf(bytes, c1)) {
        return "windows-1253";
    }
    if (*encoding == "KOI8-R" && hasAnyOf(bytes, "\xA4\xA6\xA7\xAD\xB4\xB6\xB7\xBD")) {
        return "KOI8-U";
    }
    return encoding;
}

// Whether the bytes read as the same characters in windows-1252 as in the encoding: uchardet
// names windows-1250 for a few French words, which read the same in both, and a list in
// windows-1252 takes more of what its user may type.
bool readsAsWindows1252(std::string_view bytes, const std::string& encoding) {
    const auto guessed = EncodingCodec::open(encoding);
    const auto western = EncodingCodec::open("windows-1252");
    if (!guessed || !western) {
        return false;
    }
    const std::optional<std::string> asGuessed = guessed->toUtf8(bytes);
    return asGuessed && asGuessed == western->toUtf8(bytes);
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
    std::string lowered(trimmed(label));
    std::transform(lowered.begin(), lowered.end(), lowered.begin(), lower);
    for (const Label& row : kLabels) {
        if (row.label == lowered) {
            return row.encoding;
        }
    }
    return std::nullopt;
}

std::optional<std::string> encodingForDeclaredLabel(std::string_view label) {
    if (const auto standard = encodingForLabel(label)) {
        return std::string(*standard);
    }
    const std::string name(trimmed(label));
    if (name.empty() || name.find('\0') != std::string::npos) {
        return std::nullopt;
    }
    const char* converter = asciiCompatibleConverter(name.c_str());
    if (converter == nullptr) {
        return std::nullopt;
    }
    UErrorCode status = U_ZERO_ERROR;
    const uint16_t aliases = ucnv_countAliases(converter, &status);
    for (uint16_t i = 0; i < aliases && U_SUCCESS(status); ++i) {
        if (const auto standard = encodingForLabel(ucnv_getAlias(converter, i, &status))) {
            return std::string(*standard);
        }
    }
    status = U_ZERO_ERROR;
    const char* iana = ucnv_getStandardName(converter, "IANA", &status);
    return std::string(U_SUCCESS(status) && iana != nullptr ? iana : converter);
}

std::optional<std::string> xmlDeclaredEncoding(std::string_view bytes) {
    if (bytes.size() < 6 || !bytes.starts_with("<?xml") || !isSpace(bytes[5])) {
        return std::nullopt;
    }
    const std::size_t end = bytes.find("?>");
    if (end == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view declaration = bytes.substr(5, end - 5);
    for (std::size_t at = declaration.find("encoding"); at != std::string_view::npos;
         at = declaration.find("encoding", at + 1)) {
        if (!isSpace(declaration[at - 1])) {
            continue;
        }
        std::size_t next = at + 8;
        while (next < declaration.size() && isSpace(declaration[next])) {
            ++next;
        }
        if (next >= declaration.size() || declaration[next] != '=') {
            continue;
        }
        ++next;
        while (next < declaration.size() && isSpace(declaration[next])) {
            ++next;
        }
        if (next >= declaration.size() || (declaration[next] != '"' && declaration[next] != '\'')) {
            return std::nullopt;
        }
        const std::size_t close = declaration.find(declaration[next], next + 1);
        if (close == std::string_view::npos) {
            return std::nullopt;
        }
        auto encoding = encodingForDeclaredLabel(declaration.substr(next + 1, close - next - 1));
        if (!encoding) {
            return std::nullopt;
        }
        return asDeclaredInAsciiBytes(std::move(*encoding));
    }
    return std::nullopt;
}

std::optional<std::string> declaredEncoding(std::string_view bytes) {
    return Prescan(bytes).run();
}

std::string_view suggestedEncodingForLocale(std::string_view locale) {
    // The HTML standard's table of suggested defaults, by language; Chinese by territory.
    static constexpr std::pair<std::string_view, std::string_view> kSuggested[] = {
        {"ar", "windows-1256"},  {"ba", "windows-1251"}, {"be", "windows-1251"},
        {"bg", "windows-1251"},  {"cs", "windows-1250"}, {"el", "ISO-8859-7"},
        {"et", "windows-1257"},  {"fa", "windows-1256"}, {"he", "windows-1255"},
        {"hr", "windows-1250"},  {"hu", "ISO-8859-2"},   {"ja", "Shift_JIS"},
        {"kk", "windows-1251"},  {"ko", "EUC-KR"},       {"ku", "windows-1254"},
        {"ky", "windows-1251"},  {"lt", "windows-1257"}, {"lv", "windows-1257"},
        {"mk", "windows-1251"},  {"pl", "ISO-8859-2"},   {"ru", "windows-1251"},
        {"sah", "windows-1251"}, {"sk", "windows-1250"}, {"sl", "ISO-8859-2"},
        {"sr", "windows-1251"},  {"tg", "windows-1251"}, {"th", "windows-874"},
        {"tr", "windows-1254"},  {"tt", "windows-1251"}, {"uk", "windows-1251"},
        {"vi", "windows-1258"},  {"zh_cn", "GBK"},       {"zh_sg", "GBK"},
        {"zh_tw", "Big5"},       {"zh_hk", "Big5"},      {"zh", "GBK"},
    };
    // "ru_RU.UTF-8@modifier": the language, and the territory after it.
    std::string name(locale.substr(0, locale.find_first_of(".@")));
    std::transform(name.begin(), name.end(), name.begin(), lower);
    std::replace(name.begin(), name.end(), '-', '_');
    const std::string language = name.substr(0, name.find('_'));
    for (const std::string& key : {name, language}) {
        for (const auto& [prefix, encoding] : kSuggested) {
            if (key == prefix) {
                return encoding;
            }
        }
    }
    return "windows-1252";
}

std::string messagesLocaleFromEnvironment() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') {
            return value;
        }
    }
    return {};
}

PageEncoding detectPageEncoding(std::string_view bytes, bool wholePage, std::string_view fallback) {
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
    const std::string_view head = bytes.substr(0, kPrescanBytes);
    for (auto declared : {xmlDeclaredEncoding(head), declaredEncoding(head)}) {
        if (declared && *declared != "replacement") {
            return {std::move(*declared), EncodingSource::Declared, 0};
        }
    }
    // ISO-2022-JP's bytes are all ASCII, and so valid UTF-8: its shifts into JIS X 0208 (or back
    // to JIS X 0201 Roman) tell it.
    if (isAscii(bytes) && (bytes.find("\x1B$B") != std::string_view::npos ||
                           bytes.find("\x1B$@") != std::string_view::npos)) {
        return {"ISO-2022-JP", EncodingSource::Guessed, 0};
    }
    if (isValidUtf8(wholePage ? bytes : withoutCutSequence(bytes))) {
        return {"UTF-8", EncodingSource::Utf8, 0};
    }
    // uchardet was right far more often than ICU's detector on pages of every script, short ones
    // above all; ICU's is asked where uchardet can only say windows-1252.
    std::optional<std::string> guess = uchardetGuess(bytes);
    if (guess && *guess != "windows-1252" && !readsAsWindows1252(bytes, *guess)) {
        return {std::move(*guess), EncodingSource::Guessed, 0};
    }
    if (const auto confident = confidentGuess(bytes)) {
        return {std::string(*confident), EncodingSource::Guessed, 0};
    }
    return {std::string(fallback), EncodingSource::Fallback, 0};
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
    // A name encodingForDeclaredLabel took from ICU.
    const char* converter = asciiCompatibleConverter(std::string(encoding).c_str());
    return converter == nullptr ? std::nullopt : std::optional<const char*>(converter);
}

}  // namespace quorvel
