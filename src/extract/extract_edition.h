// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string_view>

namespace quorvel {

// The rows of the edition table that the scan and the conversion read.
struct ExtractEdition {
    std::string_view separator;  // between a link's address and its text
    bool hasSortStep;            // whether the scan sorts when the option is checked
};

inline constexpr ExtractEdition kFullExtractEdition{" , ", true};
inline constexpr ExtractEdition kLeanExtractEdition{",", false};

// Where the scan leaves its records for the conversion: the current directory.
inline constexpr const char* kWorkingFileName = "urlsave.txt";

}  // namespace quorvel
