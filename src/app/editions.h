#pragma once

#include "edition.h"

namespace quorvel {

// The two programs built from these sources.
extern const Edition kFullEdition;  // HTML_Quorvel
extern const Edition kLeanEdition;  // QuorvelProject1

}  // namespace quorvel
