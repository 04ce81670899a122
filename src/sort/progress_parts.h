// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <vector>

namespace quorvel {

// Told how far a piece of work has come, done units of total; 0 of 0 while it is not known yet.
using ProgressReport = std::function<void(std::size_t done, std::size_t total)>;

// One progress for work done in consecutive parts, each told in units of its own: part i's done of
// total becomes that much of its share of the whole, after the shares of the parts before it. The
// shares are what the parts cost, so that the whole goes forward at about the pace of the time
// taken, from the first part on, rather than standing still while a part that is not counted runs.
class ProgressParts {
  public:
    // The whole is told in kWhole units.
    static constexpr std::size_t kWhole = std::size_t{1} << 20;

    // weights: each part's cost, in any unit; a part of weight 0 moves nothing.
    ProgressParts(ProgressReport whole, std::initializer_list<double> weights);

    // Tells the whole that part index has done done of total (nothing of it, when total is 0).
    void tell(std::size_t index, std::size_t done, std::size_t total) const;
    // The part's own report; valid while this lives.
    ProgressReport part(std::size_t index) const {
        return [this, index](std::size_t done, std::size_t total) { tell(index, done, total); };
    }

  private:
    ProgressReport whole_;
    std::vector<double> starts_;  // where each part starts, as a share of the whole
    std::vector<double> shares_;
};

}  // namespace quorvel
