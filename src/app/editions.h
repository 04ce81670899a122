// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "edition.h"

namespace quorvel {

// The two programs built from these sources.
extern const Edition kFullEdition;  // HTML_Quorvel
extern const Edition kLeanEdition;  // QuorvelProject1

}  // namespace quorvel
