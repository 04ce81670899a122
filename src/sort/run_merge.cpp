// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "run_merge.h"

#include <utility>

namespace quorvel {
namespace {

// How far ahead in a run the text of a line is asked for: a run's lines lie scattered over its
// stretch of the list, and each would otherwise be a wait on memory when its turn comes.
constexpr std::size_t kPrefetchAhead = 4;
// A cache line's bytes: a line of a list of links most often reaches into the next one.
constexpr std::size_t kCacheLine = 64;

void prefetch(const SortedRun& run, std::string_view text) {
#if defined(__GNUC__)
    if (run.size() > kPrefetchAhead) {
        const char* const start = run[kPrefetchAhead].start(text);
        __builtin_prefetch(start);
        __builtin_prefetch(start + kCacheLine);
    }
#endif
}

}  // namespace

RunMerger::RunMerger(std::vector<SortedRun> runs, std::string_view text, RecordOrder& order)
    : runs_(std::move(runs)), text_(text), order_(order) {
    std::size_t leaves = 1;
    while (leaves < runs_.size()) {
        leaves *= 2;
    }
    runs_.resize(leaves);
    losers_.resize(leaves);
    fronts_.resize(leaves);
    for (std::size_t run = 0; run < leaves; ++run) {
        if (!runs_[run].empty()) {
            fronts_[run] = runs_[run].front().in(text_);
        }
    }
    // Node n's children are 2n and 2n + 1; the leaves are leaves to 2 * leaves - 1.
    std::vector<std::size_t> winners(2 * leaves);
    for (std::size_t run = 0; run < leaves; ++run) {
        winners[leaves + run] = run;
    }
    for (std::size_t node = leaves - 1; node >= 1; --node) {
        const std::size_t left = winners[2 * node];
        const std::size_t right = winners[2 * node + 1];
        const bool leftWins = goesFirst(left, right);
        winners[node] = leftWins ? left : right;
        losers_[node] = leftWins ? right : left;
    }
    winner_ = winners[1];
}

std::string_view RunMerger::next() {
    SortedRun& run = runs_[winner_];
    const std::string_view line = fronts_[winner_];
    run = run.subspan(1);
    if (!run.empty()) {
        fronts_[winner_] = run.front().in(text_);
    }
    prefetch(run, text_);
    for (std::size_t node = (runs_.size() + winner_) / 2; node >= 1; node /= 2) {
        if (goesFirst(losers_[node], winner_)) {
            std::swap(losers_[node], winner_);
        }
    }
    return line;
}

bool RunMerger::goesFirst(std::size_t a, std::size_t b) {
    if (runs_[a].empty()) {
        return false;
    }
    if (runs_[b].empty()) {
        return true;
    }
    return order_.before(fronts_[a], fronts_[b]);
}

}  // namespace quorvel
