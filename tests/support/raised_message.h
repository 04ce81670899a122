// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>

namespace quorvel::testing {

// The message of the Error the action raises, or "(nothing was raised)": a test compares what
// the user would be told in one expectation.
template <typename Error, typename Action>
std::string messageOf(Action action) {
    try {
        action();
    } catch (const Error& error) {
        return error.what();
    }
    return "(nothing was raised)";
}

}  // namespace quorvel::testing
