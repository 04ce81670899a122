// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "line_list.h"
#include "locale_collator.h"

namespace quorvel {

// Orders the lines by the collator. The whole text is decoded one way (UTF-8 when valid,
// otherwise Windows-1252), the same way the view shows it. Lines that compare equal keep no
// particular order.
void sortLines(LineList& lines, const LocaleCollator& collator);

}  // namespace quorvel
