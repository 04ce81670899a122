// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "memory_gauge.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <string_view>

#include "exceptions.h"

namespace quorvel {
namespace {

constexpr std::size_t kNoLimit = std::numeric_limits<std::size_t>::max();
// A control group without a limit reports one near 2^63.
constexpr std::size_t kLimitMeaningNone = std::size_t(1) << 60;

std::optional<std::string> readText(const std::string& path) {
    std::ifstream file(path);
    if (!file) {
        return std::nullopt;
    }
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::optional<std::size_t> parseNumber(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    std::size_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end == text.data()) {
        return std::nullopt;
    }
    return value;
}

// A file holding one number; "max" and anything else unreadable give nothing.
std::optional<std::size_t> readNumber(const std::string& path) {
    const std::optional<std::string> text = readText(path);
    return text ? parseNumber(*text) : std::nullopt;
}

// The number after "name" at the start of a line of "name value" lines, such as memory.stat, or
// "name: value kB" lines, such as /proc/meminfo.
std::optional<std::size_t> fieldOf(std::string_view text, std::string_view name) {
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string_view line = text.substr(at, end - at);
        if (line.substr(0, name.size()) == name) {
            std::string_view rest = line.substr(name.size());
            if (!rest.empty() && rest.front() == ':') {
                rest.remove_prefix(1);
            }
            if (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) {
                return parseNumber(rest);
            }
        }
        at = end + 1;
    }
    return std::nullopt;
}

std::size_t minus(std::size_t from, std::size_t amount) {
    return from > amount ? from - amount : 0;
}

// Room left under one control group's limit. Its page cache counts as used, but the kernel
// gives it up before anything is killed.
std::size_t groupRoom(const std::string& folder, const char* limitFile, const char* usageFile,
                      const char* inactiveField) {
    const std::optional<std::size_t> limit = readNumber(folder + "/" + limitFile);
    if (!limit || *limit >= kLimitMeaningNone) {
        return kNoLimit;
    }
    const std::size_t usage = readNumber(folder + "/" + usageFile).value_or(0);
    const std::optional<std::string> stat = readText(folder + "/memory.stat");
    const std::size_t inactive = stat ? fieldOf(*stat, inactiveField).value_or(0) : 0;
    return minus(*limit, minus(usage, inactive));
}

// The tightest limit of the group and the groups above it that this system lets us see.
std::size_t hierarchyRoom(const std::string& mount, std::string group, const char* limitFile,
                          const char* usageFile, const char* inactiveField) {
    std::size_t room = kNoLimit;
    for (;;) {
        room = std::min(room, groupRoom(mount + group, limitFile, usageFile, inactiveField));
        const std::size_t slash = group.rfind('/');
        if (group.empty() || slash == std::string::npos) {
            break;
        }
        group.erase(slash);
    }
    return room;
}

std::size_t controlGroupRoom(const std::string& procFolder, const std::string& cgroupFolder) {
    const std::optional<std::string> membership = readText(procFolder + "/self/cgroup");
    if (!membership) {
        return kNoLimit;
    }
    std::size_t room = kNoLimit;
    std::istringstream lines(*membership);
    for (std::string line; std::getline(lines, line);) {
        // "0::/group" under the unified hierarchy; "4:memory:/group" under the memory controller.
        const std::size_t first = line.find(':');
        const std::size_t second = line.find(':', first + 1);
        if (first == std::string::npos || second == std::string::npos) {
            continue;
        }
        const std::string controllers = line.substr(first + 1, second - first - 1);
        std::string group = line.substr(second + 1);
        if (group == "/") {
            group.clear();
        }
        if (controllers.empty()) {
            room = std::min(room, hierarchyRoom(cgroupFolder, group, "memory.max", "memory.current",
                                                "inactive_file"));
        } else if (("," + controllers + ",").find(",memory,") != std::string::npos) {
            room = std::min(room,
                            hierarchyRoom(cgroupFolder + "/memory", group, "memory.limit_in_bytes",
                                          "memory.usage_in_bytes", "total_inactive_file"));
        }
    }
    return room;
}

std::size_t addressSpaceRoom(const std::string& procFolder) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return kNoLimit;
    }
    // The first field of statm is the address space in use, in pages.
    const std::size_t pages = readNumber(procFolder + "/self/statm").value_or(0);
    return minus(static_cast<std::size_t>(limit.rlim_cur),
                 pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)));
}

std::size_t megabytes(std::size_t bytes) {
    return (bytes + (1 << 20) - 1) >> 20;
}

}  // namespace

SystemMemory::SystemMemory(std::string procFolder, std::string cgroupFolder)
    : procFolder_(std::move(procFolder)), cgroupFolder_(std::move(cgroupFolder)) {}

std::size_t SystemMemory::availableBytes() const {
    std::size_t room = kNoLimit;
    if (const std::optional<std::string> meminfo = readText(procFolder_ + "/meminfo")) {
        if (const std::optional<std::size_t> kilobytes = fieldOf(*meminfo, "MemAvailable")) {
            room = *kilobytes * 1024;
        }
    }
    room = std::min(room, controlGroupRoom(procFolder_, cgroupFolder_));
    return std::min(room, addressSpaceRoom(procFolder_));
}

const MemoryGauge& systemMemory() {
    static const SystemMemory memory;
    return memory;
}

void requireMemory(const MemoryGauge& gauge, std::size_t bytes) {
    const std::size_t available = gauge.availableBytes();
    if (bytes > available) {
        throw Exception("Not enough memory: the list needs about " +
                        std::to_string(megabytes(bytes)) + " MB more, and " +
                        std::to_string(available >> 20) + " MB are available");
    }
}

}  // namespace quorvel
