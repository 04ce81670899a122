// SPDX-FileCopyrightText: 2027 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "input_shard.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <string>

namespace quorvel {
namespace {

// What an input weighs beyond its bytes: opening and walking to it costs about a block's read,
// so a folder of empty or tiny pages is still cut into parts of about equal counts.
constexpr std::uint64_t kInputWeight = 4096;

// Bytes times parts go past 64 bits on a list of petabytes cut into thousands of parts.
__extension__ using Wide = unsigned __int128;

std::size_t wholeNumber(std::string_view text, std::string_view what) {
    std::size_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        throw ShardError(std::string(what) + " is a whole number, not \"" + std::string(text) +
                         "\"");
    }
    return value;
}

std::size_t fromEnvironment(const EnvironmentLookup& environment, const char* name) {
    const char* value = environment(name);
    if (value == nullptr) {
        throw ShardError(std::string("--shard slurm: ") + name +
                         " is not set; this is no task of a Slurm job array (give --shard I/N)");
    }
    try {
        return wholeNumber(value, name);
    } catch (const ShardError& error) {
        throw ShardError(std::string("--shard slurm: ") + error.what());
    }
}

InputShard slurmArrayShard(const EnvironmentLookup& environment) {
    const std::size_t id = fromEnvironment(environment, "SLURM_ARRAY_TASK_ID");
    const std::size_t first = fromEnvironment(environment, "SLURM_ARRAY_TASK_MIN");
    const std::size_t lastId = fromEnvironment(environment, "SLURM_ARRAY_TASK_MAX");
    if (const char* step = environment("SLURM_ARRAY_TASK_STEP");
        step != nullptr && std::string_view(step) != "1") {
        throw ShardError(std::string("--shard slurm: the array's ids go in steps of ") + step +
                         ", so its tasks are no range of parts (give --shard I/N)");
    }
    if (lastId < first || id < first || id > lastId) {
        throw ShardError("--shard slurm: task " + std::to_string(id) + " is outside its array " +
                         std::to_string(first) + "-" + std::to_string(lastId));
    }
    const std::size_t count = lastId - first + 1;
    // A list of ids (--array=1,3,7) counts fewer tasks than its range holds.
    if (environment("SLURM_ARRAY_TASK_COUNT") != nullptr &&
        fromEnvironment(environment, "SLURM_ARRAY_TASK_COUNT") != count) {
        throw ShardError("--shard slurm: the array " + std::to_string(first) + "-" +
                         std::to_string(lastId) +
                         " is not a range of every id in it (give --shard I/N)");
    }
    return {id - first, count};
}

}  // namespace

InputShard shardFromText(std::string_view text, const EnvironmentLookup& environment) {
    if (text == "slurm") {
        return slurmArrayShard(environment);
    }
    const std::size_t slash = text.find('/');
    if (slash == std::string_view::npos) {
        throw ShardError("--shard takes I/N (part I, from 0, of N) or slurm, not \"" +
                         std::string(text) + "\"");
    }
    const InputShard shard{wholeNumber(text.substr(0, slash), "--shard's part"),
                           wholeNumber(text.substr(slash + 1), "--shard's number of parts")};
    if (shard.count == 0 || shard.index >= shard.count) {
        throw ShardError("--shard " + std::string(text) + ": the part is one of 0 to N-1, of " +
                         "N parts (1 or more)");
    }
    return shard;
}

ShardRange shardRange(const std::vector<std::uint64_t>& sizes, InputShard shard) {
    const std::size_t inputs = sizes.size();
    const std::size_t count = std::max<std::size_t>(1, shard.count);
    const std::size_t index = std::min(shard.index, count - 1);
    if (inputs <= count) {
        // An input a part, and the parts past them empty.
        return {std::min(index, inputs), std::min(index + 1, inputs)};
    }
    std::vector<std::uint64_t> weights;
    weights.reserve(inputs);
    for (const std::uint64_t size : sizes) {
        weights.push_back(size + kInputWeight);
    }
    // Inputs bigger than a fair share of what the others leave take a part each; the share is
    // what is left over the parts left, and shrinks as each big input is set apart.
    std::vector<std::uint64_t> heaviest = weights;
    std::sort(heaviest.begin(), heaviest.end(), std::greater<>());
    Wide rest = 0;
    for (const std::uint64_t weight : weights) {
        rest += weight;
    }
    std::size_t big = 0;
    while (big + 1 < count && Wide{heaviest[big]} * (count - big) > rest) {
        rest -= heaviest[big];
        ++big;
    }
    const std::size_t sharedParts = count - big;
    // Laid end to end, a big input spans one part's length and the others their own weights,
    // scaled by sharedParts so that a part's length is rest exactly; an input belongs to the
    // part its middle falls in, so the parts stay contiguous and in order.
    // The parts rise with the inputs: the range runs from the first input of this part or a
    // later one to the first of a later one.
    Wide at = 0;
    ShardRange range{inputs, inputs};
    bool begun = false;
    for (std::size_t i = 0; i < inputs; ++i) {
        const Wide scaled = Wide{weights[i]} * sharedParts;
        const Wide length = scaled > rest ? rest : scaled;
        const auto part =
            static_cast<std::size_t>(std::min<Wide>((2 * at + length) / (2 * rest), count - 1));
        at += length;
        if (!begun && part >= index) {
            range.first = i;
            begun = true;
        }
        if (part > index) {
            range.last = i;
            break;
        }
    }
    return range;
}

}  // namespace quorvel
