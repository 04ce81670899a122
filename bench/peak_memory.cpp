// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Runs one command on a page in a fresh process and reports its peak memory against the input:
//   quorvel_peak_memory <dense|oneline|noanchors|mixed> <scan|convert|sort> [megabytes]
// The page is written to a temporary folder by a child process, so its generation does not count.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "anchor_scan.h"
#include "child_run.h"
#include "headless_view.h"
#include "link_conversion.h"
#include "page_generator.h"
#include "temp_dir.h"

using namespace quorvel;
using bench::runInChild;

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <dense|oneline|noanchors|mixed> <scan|convert|sort> [MB]\n",
                     argv[0]);
        return 2;
    }
    const bench::PageKind kind = bench::pageKindFromName(argv[1]);
    const std::string command = argv[2];
    const double megabytes = argc > 3 ? std::atof(argv[3]) : 100.0;

    testing::TempDir folder;
    testing::CurrentDirectory inFolder(folder.path());
    const std::string page = folder.file("page.html");
    runInChild([&] {
        testing::writeBytes(page, bench::generatePage(kind, std::size_t(megabytes * 1e6)));
        if (command != "scan") {
            testing::HeadlessView view;
            scanAnchors(view, page, kFullExtractEdition);
        }
    });

    const std::string input = command == "scan" ? page : std::string(kWorkingFileName);
    const auto inputBytes = double(std::filesystem::file_size(input));
    const bench::ChildRun run = runInChild([&] {
        testing::HeadlessView view;
        if (command == "convert") {
            convertToCsv(view, kFullExtractEdition, std::chrono::milliseconds(0));
        } else {
            view.sortOn = command == "sort";
            scanAnchors(view, page, kFullExtractEdition);
        }
    });
    std::printf("%s %s: input %.1f MB, %.2f s, peak memory %.1f MB = %.2f x input\n", argv[1],
                command.c_str(), inputBytes / 1e6, run.seconds, run.peakBytes / 1e6,
                run.peakBytes / inputBytes);
    return 0;
}
