// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "locale_collator.h"

#include <unicode/ucol.h>

#include <cstdlib>

#include "exceptions.h"

namespace quorvel {

LocaleCollator::LocaleCollator(const std::string& localeId) {
    UErrorCode status = U_ZERO_ERROR;
    collator_ = ucol_open(localeId.c_str(), &status);
    if (U_FAILURE(status)) {
        throw Exception(std::string("Cannot open the sort order for locale ") + localeId + ": " +
                        u_errorName(status));
    }
    // Secondary strength: base letters and accents count, letter case does not.
    ucol_setStrength(collator_, UCOL_SECONDARY);
}

LocaleCollator::~LocaleCollator() {
    ucol_close(collator_);
}

void LocaleCollator::sortKey(std::u16string_view text, std::string& key) const {
    const auto* chars = reinterpret_cast<const UChar*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    key.resize(key.capacity() < 64 ? 64 : key.capacity());
    int32_t needed =
        ucol_getSortKey(collator_, chars, length, reinterpret_cast<uint8_t*>(key.data()),
                        static_cast<int32_t>(key.size()));
    if (static_cast<std::size_t>(needed) > key.size()) {
        key.resize(static_cast<std::size_t>(needed));
        needed = ucol_getSortKey(collator_, chars, length, reinterpret_cast<uint8_t*>(key.data()),
                                 static_cast<int32_t>(key.size()));
    }
    // The key ends with a NUL that adds nothing to the order.
    key.resize(needed > 0 ? static_cast<std::size_t>(needed - 1) : 0);
}

int LocaleCollator::compare(std::u16string_view left, std::u16string_view right) const {
    return ucol_strcoll(
        collator_, reinterpret_cast<const UChar*>(left.data()), static_cast<int32_t>(left.size()),
        reinterpret_cast<const UChar*>(right.data()), static_cast<int32_t>(right.size()));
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
