// SPDX-FileCopyrightText: 2027 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A list of input sizes from the input (empty ones, huge ones, runs of equal ones) cut into any
// number of parts: the parts in order are the list, each input in one part; no part is empty
// while there are inputs enough; none is heavier than the heaviest input and a part and a half
// of the whole. And a --shard value with Slurm's variables from the input: taken only as a part
// that exists, or refused with words.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "input_shard.h"

namespace {

using quorvel::fuzzing::InputReader;

constexpr std::uint64_t kInputWeight = 4096;  // what the cut adds to each input's bytes

std::uint64_t someSize(InputReader& input) {
    switch (input.choose(0, 3)) {
        case 0:
            return 0;
        case 1:
            return input.chooseWide(0, 65535);
        case 2:
            return std::uint64_t{input.chooseWide(0, 65535)} << input.choose(0, 40);
        default:
            return std::uint64_t{1} << 50;
    }
}

void checkCut(InputReader& input) {
    std::vector<std::uint64_t> sizes;
    const std::size_t inputs = input.chooseWide(0, 600);
    for (std::size_t i = 0; i < inputs; ++i) {
        const std::uint64_t size = someSize(input);
        const std::size_t repeats = input.choose(0, 3) == 0 ? input.choose(1, 40) : 1;
        for (std::size_t r = 0; r < repeats && sizes.size() < 2000; ++r) {
            sizes.push_back(size);
        }
    }
    const std::size_t count =
        input.choose(0, 1) == 0 ? input.choose(1, 12) : input.chooseWide(1, 3000);
    std::uint64_t heaviest = 0;
    long double total = 0;
    for (const std::uint64_t size : sizes) {
        heaviest = std::max(heaviest, size + kInputWeight);
        total += static_cast<long double>(size + kInputWeight);
    }
    std::size_t next = 0;
    for (std::size_t index = 0; index < count; ++index) {
        const quorvel::ShardRange part = quorvel::shardRange(sizes, {index, count});
        QUORVEL_FUZZ_CHECK(part.first == next);
        QUORVEL_FUZZ_CHECK(part.first <= part.last && part.last <= sizes.size());
        QUORVEL_FUZZ_CHECK(sizes.size() < count || part.first < part.last);
        long double weight = 0;
        for (std::size_t i = part.first; i < part.last; ++i) {
            weight += static_cast<long double>(sizes[i] + kInputWeight);
        }
        QUORVEL_FUZZ_CHECK(weight <= static_cast<long double>(heaviest) + 1.5L * total / count + 1);
        next = part.last;
    }
    QUORVEL_FUZZ_CHECK(next == sizes.size());
}

void checkText(InputReader& input) {
    std::map<std::string, std::string> environment;
    for (const char* name : {"SLURM_ARRAY_TASK_ID", "SLURM_ARRAY_TASK_MIN", "SLURM_ARRAY_TASK_MAX",
                             "SLURM_ARRAY_TASK_COUNT", "SLURM_ARRAY_TASK_STEP"}) {
        if (input.choose(0, 3) != 0) {
            environment[name] = input.take(input.choose(0, 24));
        }
    }
    const std::string text = input.choose(0, 1) == 0 ? "slurm" : input.take(input.choose(0, 40));
    try {
        const quorvel::InputShard shard =
            quorvel::shardFromText(text, [&](const char* name) -> const char* {
                const auto found = environment.find(name);
                return found == environment.end() ? nullptr : found->second.c_str();
            });
        QUORVEL_FUZZ_CHECK(shard.count > 0 && shard.index < shard.count);
    } catch (const quorvel::ShardError& error) {
        QUORVEL_FUZZ_CHECK(error.what()[0] != '\0');
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    InputReader input(data, size);
    if (input.choose(0, 1) == 0) {
        checkCut(input);
    } else {
        checkText(input);
    }
    return 0;
}
