// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "progress_line.h"

#include <array>
#include <cmath>
#include <cstdio>

namespace quorvel {

std::string byteCount(double bytes) {
    static constexpr std::array<const char*, 5> kUnits = {"B", "kB", "MB", "GB", "TB"};
    std::size_t unit = 0;
    while (bytes >= 1000 && unit + 1 < kUnits.size()) {
        bytes /= 1000;
        ++unit;
    }
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), unit == 0 ? "%.0f %s" : "%.3g %s", bytes, kUnits[unit]);
    return text.data();
}

std::string progressLine(std::uint64_t inputsDone, std::uint64_t inputs, std::uint64_t bytesDone,
                         std::uint64_t bytes, std::chrono::duration<double> elapsed) {
    std::string line = std::to_string(inputsDone) + "/" + std::to_string(inputs) + " inputs, " +
                       byteCount(static_cast<double>(bytesDone));
    if (bytes > 0) {
        line += " of " + byteCount(static_cast<double>(bytes));
    }
    const double seconds = elapsed.count();
    if (seconds >= 0.5 && bytesDone > 0) {
        const double rate = static_cast<double>(bytesDone) / seconds;
        line += ", " + byteCount(rate) + "/s";
        if (bytes > bytesDone) {
            const auto left =
                static_cast<long long>(std::ceil(static_cast<double>(bytes - bytesDone) / rate));
            std::array<char, 48> text{};
            if (left >= 3600) {
                std::snprintf(text.data(), text.size(), ", %lld h %02lld min left", left / 3600,
                              left / 60 % 60);
            } else if (left >= 60) {
                std::snprintf(text.data(), text.size(), ", %lld min %02lld s left", left / 60,
                              left % 60);
            } else {
                std::snprintf(text.data(), text.size(), ", %lld s left", left);
            }
            line += text.data();
        }
    }
    return line;
}

}  // namespace quorvel
