// SPDX-FileCopyrightText: 2027 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "input_shard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace quorvel {
namespace {

std::vector<ShardRange> partsOf(const std::vector<std::uint64_t>& sizes, std::size_t count) {
    std::vector<ShardRange> parts;
    for (std::size_t index = 0; index < count; ++index) {
        parts.push_back(shardRange(sizes, {index, count}));
    }
    return parts;
}

// Whatever the sizes and the number of parts, the parts one after another are the list: each
// input in exactly one part, in order.
TEST(ShardRange, thePartsInOrderAreTheWholeList) {
    std::mt19937_64 random(20270103);
    for (int round = 0; round < 400; ++round) {
        std::vector<std::uint64_t> sizes(random() % 60);
        const int shape = round % 4;
        for (std::uint64_t& size : sizes) {
            size = shape == 0   ? 0
                   : shape == 1 ? random() % 5000
                   : shape == 2 ? (random() % 10 == 0 ? random() % (std::uint64_t{1} << 40) : 100)
                                : random() >> (random() % 64);
        }
        const std::size_t count = 1 + random() % 70;
        std::size_t next = 0;
        for (const ShardRange part : partsOf(sizes, count)) {
            ASSERT_EQ(part.first, next) << "round " << round;
            ASSERT_LE(part.first, part.last) << "round " << round;
            next = part.last;
        }
        ASSERT_EQ(next, sizes.size()) << "round " << round;
    }
}

// An input of at least this many bytes is a big one in the cases below, bigger than a fair part.
constexpr std::uint64_t kBig = 100000000;

// What a part weighs without its big input, if it has one, and whether it has.
struct PartWeight {
    std::uint64_t others = 0;
    std::size_t bigs = 0;
};
PartWeight weightOf(const std::vector<std::uint64_t>& sizes, ShardRange part) {
    PartWeight weight;
    for (std::size_t i = part.first; i < part.last; ++i) {
        if (sizes[i] >= kBig) {
            ++weight.bigs;
        } else {
            weight.others += sizes[i] + 4096;
        }
    }
    return weight;
}

// Every part of a cut against a fair share of the inputs that are not big: a part with a big
// input holds at most half a share of others; the others hold a share within one input (beside
// a big input's part, a part may hold less: the big one's part took some of it).
void checkBalance(const std::vector<std::uint64_t>& sizes, std::size_t count) {
    std::uint64_t smallTotal = 0;
    std::uint64_t biggestSmall = 0;
    std::size_t bigs = 0;
    for (const std::uint64_t size : sizes) {
        if (size >= kBig) {
            ++bigs;
        } else {
            smallTotal += size + 4096;
            biggestSmall = std::max(biggestSmall, size + 4096);
        }
    }
    const std::uint64_t share = smallTotal / (count - bigs);
    for (const ShardRange part : partsOf(sizes, count)) {
        ASSERT_LT(part.first, part.last) << "an empty part";
        const PartWeight weight = weightOf(sizes, part);
        const std::string where = std::to_string(part.first) + "-" + std::to_string(part.last);
        EXPECT_LE(weight.bigs, 1u) << where;
        if (weight.bigs == 1) {
            EXPECT_LE(weight.others, share / 2 + biggestSmall) << where;
            continue;
        }
        EXPECT_LE(weight.others, share + biggestSmall) << where;
        EXPECT_GE(weight.others + biggestSmall, bigs == 0 ? share : share / 2) << where;
    }
}

// Parts of about equal bytes; an input bigger than a fair part alone in its part, with at most
// half a part's worth of others, the others spread over the other parts, none holding more than
// a fair part and one input; no part empty while there are inputs enough.
TEST(ShardRange, cutsIntoPartsOfAboutEqualBytes) {
    struct Case {
        const char* what;
        std::vector<std::uint64_t> sizes;
        std::size_t count;
    };
    const std::vector<std::uint64_t> equal(100, 50000);
    const std::vector<std::uint64_t> empty(10, 0);
    std::vector<std::uint64_t> bigFirst(200, 1000000);
    bigFirst.front() = 900000000;
    std::vector<std::uint64_t> bigLast = bigFirst;
    std::reverse(bigLast.begin(), bigLast.end());
    std::vector<std::uint64_t> bigInside = bigFirst;
    std::swap(bigInside.front(), bigInside[77]);
    std::vector<std::uint64_t> twoBig = bigInside;
    twoBig[150] = 700000000;
    std::vector<std::uint64_t> mixed(300);
    for (std::size_t i = 0; i < mixed.size(); ++i) {
        mixed[i] = 5000 + i * 7919 % 300000;
    }
    for (const Case& test : std::vector<Case>{{"equal", equal, 4},
                                              {"equal, parts not dividing", equal, 7},
                                              {"empty", empty, 5},
                                              {"a big one first", bigFirst, 8},
                                              {"a big one last", bigLast, 8},
                                              {"a big one inside", bigInside, 8},
                                              {"two big ones", twoBig, 10},
                                              {"mixed", mixed, 16}}) {
        SCOPED_TRACE(test.what);
        checkBalance(test.sizes, test.count);
    }
}

// With no more inputs than parts, an input a part, in order, and the parts past them empty.
TEST(ShardRange, fewerInputsThanPartsGiveOneAPart) {
    const std::vector<std::uint64_t> sizes = {10, 5000000, 0};
    const std::vector<ShardRange> parts = partsOf(sizes, 5);
    EXPECT_EQ(parts[0].first, 0u);
    EXPECT_EQ(parts[0].last, 1u);
    EXPECT_EQ(parts[1].first, 1u);
    EXPECT_EQ(parts[1].last, 2u);
    EXPECT_EQ(parts[2].first, 2u);
    EXPECT_EQ(parts[2].last, 3u);
    EXPECT_EQ(parts[3].first, parts[3].last);
    EXPECT_EQ(parts[4].first, parts[4].last);
    EXPECT_EQ(partsOf({}, 3)[0].first, partsOf({}, 3)[0].last);
}

// "I/N" or a Slurm array task's variables; anything else said to be wrong, and why.
TEST(ShardFromText, takesAPartOrTheTaskOfASlurmArray) {
    using Environment = std::map<std::string, std::string>;
    struct Case {
        const char* text;
        Environment environment;
        std::size_t index;   // expected, where taken
        std::size_t count;   // 0: refused
        const char* reason;  // a part of the refusal's words
    };
    const Environment array18 = {{"SLURM_ARRAY_TASK_ID", "3"},
                                 {"SLURM_ARRAY_TASK_MIN", "1"},
                                 {"SLURM_ARRAY_TASK_MAX", "8"},
                                 {"SLURM_ARRAY_TASK_COUNT", "8"}};
    Environment list = array18;
    list["SLURM_ARRAY_TASK_COUNT"] = "3";
    Environment stepped = array18;
    stepped["SLURM_ARRAY_TASK_STEP"] = "2";
    Environment noCount = array18;
    noCount.erase("SLURM_ARRAY_TASK_COUNT");
    Environment outside = array18;
    outside["SLURM_ARRAY_TASK_ID"] = "9";
    const std::vector<Case> cases = {
        {"0/1", {}, 0, 1, ""},
        {"7/8", {}, 7, 8, ""},
        {"8/8", {}, 0, 0, "one of 0 to N-1"},
        {"0/0", {}, 0, 0, "one of 0 to N-1"},
        {"1/x", {}, 0, 0, "not \"x\""},
        {"/3", {}, 0, 0, "whole number"},
        {"-1/3", {}, 0, 0, "whole number"},
        {"3", {}, 0, 0, "takes I/N"},
        {"slurm", array18, 2, 8, ""},
        {"slurm", noCount, 2, 8, ""},
        {"slurm", {}, 0, 0, "SLURM_ARRAY_TASK_ID is not set"},
        {"slurm", list, 0, 0, "not a range"},
        {"slurm", stepped, 0, 0, "steps of 2"},
        {"slurm", outside, 0, 0, "outside its array 1-8"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.text);
        const auto lookup = [&](const char* name) -> const char* {
            const auto found = test.environment.find(name);
            return found == test.environment.end() ? nullptr : found->second.c_str();
        };
        if (test.count == 0) {
            try {
                shardFromText(test.text, lookup);
                ADD_FAILURE() << "taken";
            } catch (const ShardError& error) {
                EXPECT_NE(std::string(error.what()).find(test.reason), std::string::npos)
                    << error.what();
            }
            continue;
        }
        const InputShard shard = shardFromText(test.text, lookup);
        EXPECT_EQ(shard.index, test.index);
        EXPECT_EQ(shard.count, test.count);
    }
}

}  // namespace
}  // namespace quorvel
