// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "locale_collator.h"

#include <unicode/ucol.h>

#include <cstdlib>
#include <limits>
#include <utility>

#include "exceptions.h"

namespace quorvel {
namespace {

[[noreturn]] void throwLineTooLong() {
    throw Exception("Cannot sort a line of more than 2 GB");
}

// ICU takes lengths as 32-bit counts.
int32_t icuLength(std::size_t size) {
    if (size > static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) {
        throwLineTooLong();
    }
    return static_cast<int32_t>(size);
}

UCollator* openCollator(const std::string& localeId) {
    UErrorCode status = U_ZERO_ERROR;
    UCollator* collator = ucol_open(localeId.c_str(), &status);
    if (U_FAILURE(status)) {
        throw Exception(std::string("Cannot open the sort order for locale ") + localeId + ": " +
                        u_errorName(status));
    }
    // Secondary strength: base letters and accents count, letter case does not.
    ucol_setStrength(collator, UCOL_SECONDARY);
    return collator;
}

UCollator* cloneCollator(const UCollator* other) {
    UErrorCode status = U_ZERO_ERROR;
#if U_ICU_VERSION_MAJOR_NUM >= 71
    UCollator* collator = ucol_clone(other, &status);
#else
    UCollator* collator = ucol_safeClone(other, nullptr, nullptr, &status);
#endif
    if (U_FAILURE(status)) {
        throw Exception(std::string("Cannot copy the sort order: ") + u_errorName(status));
    }
    return collator;
}

}  // namespace

LocaleCollator::LocaleCollator(const std::string& localeId)
    : collator_(openCollator(localeId)), ascii_(collator_) {}

LocaleCollator::~LocaleCollator() {
    ucol_close(collator_);
}

LocaleCollator::LocaleCollator(const LocaleCollator& other)
    : collator_(cloneCollator(other.collator_)), ascii_(other.ascii_) {}

LocaleCollator::LocaleCollator(LocaleCollator&& other) noexcept
    : collator_(std::exchange(other.collator_, nullptr)), ascii_(other.ascii_) {}

int LocaleCollator::compare(std::u16string_view left, std::u16string_view right) const {
    return ucol_strcoll(collator_, reinterpret_cast<const UChar*>(left.data()),
                        icuLength(left.size()), reinterpret_cast<const UChar*>(right.data()),
                        icuLength(right.size()));
}

void LocaleCollator::refuseLongLine() {
    throwLineTooLong();
}

int LocaleCollator::compareUtf8ByIcu(std::string_view left, std::string_view right) const {
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult result =
        ucol_strcollUTF8(collator_, left.data(), icuLength(left.size()), right.data(),
                         icuLength(right.size()), &status);
    if (U_FAILURE(status)) {
        throw Exception(std::string("Cannot compare two lines: ") + u_errorName(status));
    }
    return result;
}

std::string collationLocaleFromEnvironment() {
    std::string name;
    for (const char* variable : {"LC_ALL", "LC_COLLATE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') {
            name = value;
            break;
        }
    }
    // "de_DE.UTF-8@euro" names the locale de_DE; the code set and modifier do not change order.
    name = name.substr(0, name.find_first_of(".@"));
    if (name == "C" || name == "POSIX") {
        return {};
    }
    return name;
}

}  // namespace quorvel
