// SPDX-FileCopyrightText: 2027 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "run_summary.h"

#include <cstdio>
#include <set>

#include "json_text.h"
#include "progress_line.h"
#include "text_decoding.h"

namespace quorvel {
namespace {

// The line names this many failed inputs at most; the report names every failure.
constexpr std::size_t kInputsNamed = 5;

std::string counted(std::uint64_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

std::string summaryLine(const RunSummary& summary) {
    std::string line;
    if (summary.shard) {
        line = "part " + std::to_string(summary.shard->index) + " of " +
               std::to_string(summary.shard->count) + ": ";
    }
    line += counted(summary.inputs, "input", "inputs") + " (" +
            byteCount(static_cast<double>(summary.bytes)) + "), " +
            counted(summary.pages, "page", "pages") + ", " +
            counted(summary.links, "link", "links") + ", " +
            counted(summary.failures.size(), "failure", "failures");
    // The inputs that failed, each once, in the order they failed.
    std::vector<std::string> named;
    std::set<std::string> seen;
    for (const RunSummary::Failure& failure : summary.failures) {
        if (seen.insert(failure.input).second) {
            named.push_back(failure.input);
        }
    }
    for (std::size_t i = 0; i < named.size() && i < kInputsNamed; ++i) {
        line += (i == 0 ? ": " : ", ") + named[i];
    }
    if (named.size() > kInputsNamed) {
        line += " and " + counted(named.size() - kInputsNamed, "other input", "other inputs");
    }
    return line;
}

std::string summaryJson(const RunSummary& summary) {
    const TextDecoder names("UTF-8");
    std::string json = "{";
    if (summary.shard) {
        json += "\"part\":" + std::to_string(summary.shard->index) +
                ",\"parts\":" + std::to_string(summary.shard->count) + ",";
    }
    json += "\"inputs\":" + std::to_string(summary.inputs) +
            ",\"bytes\":" + std::to_string(summary.bytes) +
            ",\"pages\":" + std::to_string(summary.pages) +
            ",\"links\":" + std::to_string(summary.links) + ",\"failures\":[";
    for (std::size_t i = 0; i < summary.failures.size(); ++i) {
        json += i == 0 ? "{\"input\":" : ",{\"input\":";
        appendJsonString(names.toUtf8(summary.failures[i].input), json);
        json += ",\"problem\":";
        appendJsonString(names.toUtf8(summary.failures[i].problem), json);
        json += "}";
    }
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.3f", summary.seconds);
    json += "],\"status\":" + std::to_string(summary.status) + ",\"seconds\":" + seconds + "}\n";
    return json;
}

}  // namespace quorvel
