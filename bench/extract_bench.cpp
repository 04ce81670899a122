// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Throughput of the scan and the conversion on generated pages, in bytes of input per second.
// Page size: QUORVEL_BENCH_MB (default 100).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "anchor_scan.h"
#include "headless_view.h"
#include "link_conversion.h"
#include "page_generator.h"
#include "temp_dir.h"

namespace quorvel::bench {
namespace {

std::size_t pageBytes() {
    const char* megabytes = std::getenv("QUORVEL_BENCH_MB");
    return static_cast<std::size_t>(megabytes ? std::atof(megabytes) : 100.0) * 1000 * 1000;
}

// One folder for the whole run: it is the current directory, so urlsave.txt lands there too.
const testing::TempDir& workFolder() {
    static const testing::TempDir folder;
    static const testing::CurrentDirectory inFolder(folder.path());
    return folder;
}

// Each page is generated once and kept on disk, not in memory.
const std::string& pageFile(PageKind kind) {
    static std::map<PageKind, std::string> files;
    auto found = files.find(kind);
    if (found == files.end()) {
        const std::string path = workFolder().file("page" + std::to_string(int(kind)) + ".html");
        testing::writeBytes(path, generatePage(kind, pageBytes()));
        found = files.emplace(kind, path).first;
    }
    return found->second;
}

void BM_Scan(benchmark::State& state, PageKind kind) {
    const std::string& path = pageFile(kind);
    for (auto _ : state) {
        testing::HeadlessView view;
        scanAnchors(view, path, kFullExtractEdition);
        benchmark::DoNotOptimize(view.text().data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(std::filesystem::file_size(path)));
}

void BM_Convert(benchmark::State& state, PageKind kind) {
    {
        testing::HeadlessView view;
        scanAnchors(view, pageFile(kind), kFullExtractEdition);
    }
    for (auto _ : state) {
        testing::HeadlessView view;
        // The fixed 300 ms pause before the summary is left out: it is not work.
        convertToCsv(view, kFullExtractEdition, std::chrono::milliseconds(0));
        benchmark::DoNotOptimize(view.text().data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(std::filesystem::file_size(kWorkingFileName)));
}

BENCHMARK_CAPTURE(BM_Scan, dense, PageKind::AnchorDense)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Scan, oneline, PageKind::OneLine)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Scan, noanchors, PageKind::NoAnchors)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Convert, dense, PageKind::AnchorDense)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Convert, oneline, PageKind::OneLine)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace quorvel::bench

BENCHMARK_MAIN();
