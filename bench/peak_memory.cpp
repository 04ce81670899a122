// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Runs one command on a page in a fresh process and reports its peak memory against the input:
//   quorvel_peak_memory <dense|oneline|noanchors> <scan|convert|sort> [megabytes]
// The page is written to a temporary folder by a child process, so its generation does not count.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "anchor_scan.h"
#include "headless_view.h"
#include "link_conversion.h"
#include "page_generator.h"
#include "temp_dir.h"

using namespace quorvel;

namespace {

// Returns the child's own peak resident memory in bytes.
double runInChild(const std::function<void()>& work) {
    const pid_t child = ::fork();
    if (child == 0) {
        work();
        std::_Exit(0);
    }
    int status = 0;
    struct rusage usage {};
    ::wait4(child, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "the child process failed\n");
        std::exit(1);
    }
    return double(usage.ru_maxrss) * 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <dense|oneline|noanchors> <scan|convert|sort> [MB]\n",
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
    const auto start = std::chrono::steady_clock::now();
    const double peak = runInChild([&] {
        testing::HeadlessView view;
        if (command == "convert") {
            convertToCsv(view, kFullExtractEdition, std::chrono::milliseconds(0));
        } else {
            view.sortOn = command == "sort";
            scanAnchors(view, page, kFullExtractEdition);
        }
    });
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%s %s: input %.1f MB, %.2f s, peak memory %.1f MB = %.2f x input\n", argv[1],
                command.c_str(), inputBytes / 1e6, seconds, peak / 1e6, peak / inputBytes);
    return 0;
}
