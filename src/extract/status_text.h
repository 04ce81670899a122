#pragma once

#include <string>

#include "text_ops.h"

namespace quorvel {

// The status line while records or link lines are written, into a buffer the caller reuses
// (it is set once a record), and after a conversion.
inline void writingLineStatus(long long count, std::string& status) {
    status.assign(" Writing Line #: ");
    appendDecimal(status, count);
}
inline std::string foundLinksStatus(long long count) {
    return "Found " + decimal(count) + " valid links.";
}

}  // namespace quorvel
