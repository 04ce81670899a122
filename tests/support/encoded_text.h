// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Text for the encoding tests, made with ICU directly rather than with the code under test. A
// test that includes this links ICU::uc.

#include <gtest/gtest.h>
#include <unicode/ucnv.h>

#include <cstddef>
#include <string>

namespace quorvel::testing {

// Text in the named ICU encoding, from UTF-8.
inline std::string encoded(const std::string& utf8, const char* converter) {
    UErrorCode status = U_ZERO_ERROR;
    std::string out(utf8.size() * 4 + 16, '\0');
    const int32_t length =
        ucnv_convert(converter, "UTF-8", out.data(), static_cast<int32_t>(out.size()), utf8.data(),
                     static_cast<int32_t>(utf8.size()), &status);
    EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    out.resize(static_cast<std::size_t>(length));
    return out;
}

// Russian prose, in UTF-8, of at least the given size: enough of it for a detector to be sure
// of the language.
inline std::string russianProse(std::size_t bytes, const std::string& before = "",
                                const std::string& after = " ") {
    std::string text;
    while (text.size() < bytes) {
        text += before +
                "Съешь же ещё этих мягких французских булок, да выпей чаю. Широкая "
                "электрификация южных губерний даст мощный толчок подъёму сельского "
                "хозяйства." +
                after;
    }
    return text;
}

}  // namespace quorvel::testing
