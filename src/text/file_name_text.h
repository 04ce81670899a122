// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Linux names files with bytes, which need not be UTF-8 (a Latin-1 name from an old disk or an
// archive): a name made text for the window must come back to the same bytes. Valid UTF-8 reads
// as it is; each other byte b becomes the lone surrogate U+DC00 + b, which no UTF-8 gives, and
// goes back to b.

#include <string>
#include <string_view>

namespace quorvel {

std::u16string fileNameToUtf16(std::string_view bytes);

// The inverse of fileNameToUtf16. Text that did not come from it (a surrogate outside
// U+DC80..U+DCFF, unpaired) gives U+FFFD's bytes there.
std::string fileNameFromUtf16(std::u16string_view text);

}  // namespace quorvel
