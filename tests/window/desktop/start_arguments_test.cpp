// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "start_arguments.h"

#include <gtest/gtest.h>

#include <optional>

#include "temp_dir.h"

namespace quorvel {
namespace {

// Feeds readStartArguments() one command line after another and compares both halves of its
// answer: the page to open, if there is one, and the messages about what was passed over. The
// first page wins wherever it stands, so an option before it or a second page after it costs only
// a message. After "--" a name such as "-x.html" is a page and no longer an option.
TEST(StartArguments, theFirstPageIsOpenedAndEverythingElseIsNamedAndLeftAside) {
    const testing::TempDir dir;
    const QString page = QString::fromStdString(dir.file("page.html"));
    const QString second = QString::fromStdString(dir.file("second.html"));
    const QString folder = QString::fromStdString(dir.path().string());
    testing::writeBytes(page.toStdString(), "<a href=\"http://x/\">x</a>");
    struct Case {
        const char* name;
        QStringList arguments;  // past the program
        std::optional<QString> page;
        // Whole messages in the order expected, empty when every argument was used.
        QStringList leftAside;
    };
    const Case cases[] = {
        {"nothing", {}, std::nullopt, {}},
        {"a page", {page}, page, {}},
        // The command reports a page it cannot open, in its own error box.
        {"a missing page", {"missing.html"}, "missing.html", {}},
        {"a file named without an extension", {"notes"}, "notes", {}},
        {"an option", {"--verbose", page}, page, {"unknown option --verbose, left aside"}},
        {"a folder", {folder}, std::nullopt, {folder + " is a folder, not a page: left aside"}},
        {"two pages", {page, second}, page, {second + " left aside: one page is opened at a time"}},
        {"a page named like an option, after --", {"--", "-x.html"}, "-x.html", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The program's own path goes first, as in a real command line, and must be taken neither
        // for a page nor for something left aside.
        const StartArguments read =
            readStartArguments(QStringList{"/usr/bin/HTML_Quorvel"} + c.arguments);
        EXPECT_EQ(read.page, c.page);
        EXPECT_EQ(read.leftAside, c.leftAside);
    }
}

}  // namespace
}  // namespace quorvel
