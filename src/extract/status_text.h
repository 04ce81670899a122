#pragma once

#include <string>

#include "text_ops.h"

namespace quorvel {

// The status line while records or link lines are written, and after a conversion.
inline std::string writingLineStatus(long long count) {
    return " Writing Line #: " + decimal(count);
}
inline std::string foundLinksStatus(long long count) {
    return "Found " + decimal(count) + " valid links.";
}

}  // namespace quorvel
