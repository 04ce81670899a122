// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The scan's sort step ("Sort" checked) beside GNU sort -f on the same working file, in the same
// run, on a generated anchor-dense page:
//   quorvel_sort_bench [megabytes] [repetitions]   (default 100 MB, 3 repetitions)
// Both sorts take their order from the environment, so run it with LC_ALL set to the locale to
// compare in (scripts/bench.sh uses de_DE.UTF-8). Each repetition runs each sort in a fresh
// process: ours times the sort step alone, on the unsorted list already in a headless view;
// sort -f reads the working file and writes to /dev/null. Peak memories are the processes' own.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <locale.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "anchor_scan.h"
#include "child_run.h"
#include "headless_view.h"
#include "locale_collator.h"
#include "page_generator.h"
#include "temp_dir.h"

using namespace quorvel;
using bench::ChildRun;
using bench::runInChild;
namespace fs = std::filesystem;

namespace {

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A view that notes the longest stretch of the sort step during which the share it reports
// done, in whole percent as the window's bar shows it, did not move.
class StillnessView : public testing::HeadlessView {
  public:
    void workDone(std::size_t done, std::size_t total) override {
        const auto now = std::chrono::steady_clock::now();
        const int percent = total == 0 ? 0 : static_cast<int>(100.0 * double(done) / double(total));
        const std::lock_guard lock(mutex_);
        if (percent > percent_) {
            longest_ = std::max(longest_, now - movedAt_);
            percent_ = percent;
            movedAt_ = now;
        }
    }
    void start() { movedAt_ = std::chrono::steady_clock::now(); }
    double longestStillSeconds() {
        const std::lock_guard lock(mutex_);
        const auto last = std::chrono::steady_clock::now() - movedAt_;
        return std::chrono::duration<double>(std::max(longest_, last)).count();
    }

  private:
    std::mutex mutex_;
    int percent_ = 0;
    std::chrono::steady_clock::time_point movedAt_;
    std::chrono::steady_clock::duration longest_{};
};

struct OurRun {
    ChildRun run;
    double longestStill = 0;
};

// Our sort step in a child of its own, timed there and handed back through a pipe, with the
// longest stretch its progress stood still.
OurRun runOurSort(const std::string& list) {
    int fds[2];
    if (::pipe(fds) != 0) {
        std::perror("pipe");
        std::exit(1);
    }
    ChildRun run = runInChild([&] {
        ::close(fds[0]);
        StillnessView view;
        view.setViewText(testing::readBytes(list));
        const auto start = std::chrono::steady_clock::now();
        view.start();
        sortViewLines(view);
        const double figures[2] = {secondsSince(start), view.longestStillSeconds()};
        if (::write(fds[1], figures, sizeof figures) != sizeof figures) {
            std::_Exit(1);
        }
    });
    ::close(fds[1]);
    double figures[2] = {};
    if (::read(fds[0], figures, sizeof figures) != sizeof figures) {
        std::fprintf(stderr, "our sort sent no time\n");
        std::exit(1);
    }
    ::close(fds[0]);
    run.seconds = figures[0];
    return {run, figures[1]};
}

ChildRun runGnuSort(const std::string& list) {
    return runInChild([&] {
        if (std::freopen("/dev/null", "w", stdout) == nullptr) {
            std::_Exit(1);
        }
        ::execlp("sort", "sort", "-f", list.c_str(), static_cast<char*>(nullptr));
        std::_Exit(127);
    });
}

std::size_t lineCount(const std::string& path) {
    const std::string bytes = testing::readBytes(path);
    return static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
}

struct Range {
    double low = 0, median = 0, high = 0;
};

Range rangeOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return {values.front(), values[values.size() / 2], values.back()};
}

}  // namespace

int main(int argc, char** argv) {
    const double megabytes = argc > 1 ? std::atof(argv[1]) : 100.0;
    const int repetitions = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    // sort -f would fall back to byte order, silently, in a locale that is not installed.
    const char* localeName = std::getenv("LC_ALL");
    const locale_t installed = localeName ? ::newlocale(LC_ALL_MASK, localeName, nullptr) : nullptr;
    if (installed == nullptr) {
        std::fprintf(stderr, "set LC_ALL to an installed locale (%s is not)\n",
                     localeName ? localeName : "LC_ALL");
        return 2;
    }
    ::freelocale(installed);
    std::printf("locale %s (our collation: %s)\n", localeName,
                collationLocaleFromEnvironment().c_str());

    testing::TempDir folder;
    testing::CurrentDirectory inFolder(folder.path());
    const std::string page = folder.file("page.html");
    const std::string list = folder.file(kWorkingFileName);
    // The page and its unsorted list, made in a child so that making them does not count.
    runInChild([&] {
        testing::writeBytes(
            page, bench::generatePage(bench::PageKind::AnchorDense, std::size_t(megabytes * 1e6)));
        testing::HeadlessView view;
        scanAnchors(view, page, kFullExtractEdition);
    });
    const auto pageBytes = double(fs::file_size(page));
    const auto listBytes = double(fs::file_size(list));
    std::printf("page %.1f MB, %zu records, list %.1f MB (%.2f x the page)\n", pageBytes / 1e6,
                lineCount(list), listBytes / 1e6, listBytes / pageBytes);

    // The whole "Open HTML" with the sort, in a folder of its own so that the unsorted list stays.
    const fs::path scanFolder = folder.path() / "scan";
    fs::create_directory(scanFolder);
    const ChildRun scan = runInChild([&] {
        testing::CurrentDirectory inScanFolder(scanFolder);
        testing::HeadlessView view;
        view.sortOn = true;
        scanAnchors(view, page, kFullExtractEdition);
    });
    std::printf("scan with sort: %.2f s, peak memory %.1f MB = %.2f x the page, %.2f x the list\n",
                scan.seconds, scan.peakBytes / 1e6, scan.peakBytes / pageBytes,
                scan.peakBytes / listBytes);

    std::vector<double> ours, theirs, ratios, oursPeak, theirsPeak, stills;
    for (int i = 0; i < repetitions; ++i) {
        // Taking turns at going first spreads what the machine does meanwhile over both.
        OurRun ourRun;
        ChildRun gnu;
        if (i % 2 == 0) {
            ourRun = runOurSort(list);
            gnu = runGnuSort(list);
        } else {
            gnu = runGnuSort(list);
            ourRun = runOurSort(list);
        }
        const ChildRun& our = ourRun.run;
        stills.push_back(ourRun.longestStill);
        ours.push_back(our.seconds);
        theirs.push_back(gnu.seconds);
        ratios.push_back(our.seconds / gnu.seconds);
        oursPeak.push_back(our.peakBytes);
        theirsPeak.push_back(gnu.peakBytes);
        std::printf(
            "run %d: our sort step %.3f s (its progress stood still at most %.3f s), sort -f %.3f "
            "s, ratio %.3f; peak memory %.1f MB against sort -f %.1f MB\n",
            i + 1, our.seconds, stills.back(), gnu.seconds, ratios.back(), our.peakBytes / 1e6,
            gnu.peakBytes / 1e6);
    }
    const Range ourTime = rangeOf(ours), gnuTime = rangeOf(theirs), ratio = rangeOf(ratios);
    const Range ourPeak = rangeOf(oursPeak), gnuPeak = rangeOf(theirsPeak);
    std::printf("our sort step: %.3f to %.3f s, median %.3f s\n", ourTime.low, ourTime.high,
                ourTime.median);
    const Range still = rangeOf(stills);
    std::printf(
        "longest stretch without progress in our sort step: %.3f to %.3f s, median %.3f s\n",
        still.low, still.high, still.median);
    std::printf("sort -f:       %.3f to %.3f s, median %.3f s\n", gnuTime.low, gnuTime.high,
                gnuTime.median);
    std::printf("ratio ours / sort -f: %.3f to %.3f, median %.3f\n", ratio.low, ratio.high,
                ratio.median);
    std::printf("peak memory with the list loaded: ours %.2f x the list, sort -f %.2f x the list\n",
                ourPeak.high / listBytes, gnuPeak.high / listBytes);
    return 0;
}
