// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "progress_parts.h"

#include <algorithm>
#include <utility>

namespace quorvel {

// Weights become shares of their sum, with a running sum as each part's start, and tell() uses
// both to place a part's own count on one scale of kWhole units.
ProgressParts::ProgressParts(ProgressReport whole, std::initializer_list<double> weights)
    : whole_(std::move(whole)) {
    double sum = 0;
    for (const double weight : weights) {
        sum += weight;
    }
    double start = 0;
    for (const double weight : weights) {
        const double share = sum > 0 ? weight / sum : 0;
        starts_.push_back(start);
        shares_.push_back(share);
        start += share;
    }
}

void ProgressParts::tell(std::size_t index, std::size_t done, std::size_t total) const {
    if (!whole_) {
        return;
    }
    const double within = total == 0 ? 0.0 : std::min(1.0, double(done) / double(total));
    // Rounding in the added starts could pass 1, hence the cap. With weights 1 and 3, part 1 half
    // done gives 0.25 + 0.75 * 0.5 = 0.625.
    const double share = std::min(1.0, starts_[index] + shares_[index] * within);
    whole_(static_cast<std::size_t>(share * double(kWhole)), kWhole);
}

}  // namespace quorvel
