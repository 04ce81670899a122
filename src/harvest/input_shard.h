// SPDX-FileCopyrightText: 2027 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace quorvel {

// One part of a batch cut into parts that separate processes harvest, on one machine or many:
// part index (from 0) of count.
struct InputShard {
    std::size_t index = 0;
    std::size_t count = 1;
};

// A shard that cannot be taken from what was given: the words say why.
class ShardError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// An environment variable's value, or null where it is not set.
using EnvironmentLookup = std::function<const char*(const char* name)>;

// The shard a --shard value names: "I/N", or "slurm" for the task of a Slurm job array that this
// process is (its task id less the array's first, of the array's task count). The array must be
// a plain range of ids, 0-7 or 1-8 say: a list or a step has no part for each id. Raises
// ShardError, saying why, for anything else.
InputShard shardFromText(std::string_view text, const EnvironmentLookup& environment);

// The inputs of a shard, as a range [first, last) of the list's positions: the list, in its
// order, cut into count contiguous parts of about equal bytes, never inside an input. An input
// bigger than a fair part gets a part of its own (with at most half a part of others), and the
// others share the rest, so a list that is mostly one archive still spreads its other inputs
// over the other parts. Each input weighs
// its bytes and a little more, which an empty input and the standard input weigh alone. The
// parts of every index, one after another, are the whole list, each input in exactly one.
struct ShardRange {
    std::size_t first = 0;
    std::size_t last = 0;
};
ShardRange shardRange(const std::vector<std::uint64_t>& sizes, InputShard shard);

}  // namespace quorvel
