// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "line_sort.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <thread>
#include <vector>

#include "huge_pages.h"
#include "line_breaks.h"
#include "packed_line.h"
#include "parallel_work.h"
#include "progress_parts.h"
#include "record_order.h"
#include "run_merge.h"

namespace quorvel {
namespace {

// Below this many lines for each, another thread costs more than it saves.
constexpr std::size_t kLinesPerThread = 4096;
// About the bytes of a line, for sharing out a text before its lines are counted.
constexpr std::size_t kBytesPerLine = 64;
// How much merged text there is between two reports of the progress.
constexpr std::ptrdiff_t kProgressBytes = std::ptrdiff_t{1} << 20;
// The most threads that ask for memory at once: more wait on one another.
constexpr std::size_t kPopulatingThreads = 4;
// The lines sampled to share out the merge, for each thread.
constexpr std::size_t kSampleLinesPerThread = 256;
// The most runs a list is cut into (SortPlan::runBytes).
constexpr std::size_t kMostRuns = 256;

std::size_t threadsFor(std::size_t lineCount, const SortPlan& plan) {
    if (plan.threads != 0) {
        return plan.threads;
    }
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    return std::clamp<std::size_t>(lineCount / kLinesPerThread, 1, cores);
}

char* writeLine(char* out, std::string_view line) {
    std::memcpy(out, line.data(), line.size());
    out += line.size();
    *out++ = '\r';
    *out++ = '\n';
    return out;
}

// Has the system hand out the memory of a buffer not yet written (populatePages), a step at a
// time on several threads at once, which for a big buffer is much sooner than one page at a time
// as it is first written; told(bytes) after each step. Where the system cannot, the first writes
// pay for the pages as before.
void populateInParallel(char* data, std::size_t size, std::size_t threads,
                        const std::function<void(std::size_t bytes)>& told) {
    constexpr std::size_t kStep = std::size_t{16} << 20;
    std::atomic<std::size_t> nextStep{0};
    runInParallel(std::min(threads, kPopulatingThreads), [&](std::size_t) {
        for (std::size_t from = nextStep.fetch_add(kStep); from < size;
             from = nextStep.fetch_add(kStep)) {
            const std::size_t step = std::min(kStep, size - from);
            if (!populatePages(data + from, step)) {
                nextStep = size;
            }
            told(step);
        }
    });
}

// One part of the sort's work, told as it goes: every kProgressBytes of the bytes it passes, and
// whole at its end. The passes over the whole text before the sorting proper are long too, and
// progress is also where a sort is stopped.
class PartTally {
  public:
    PartTally(const ProgressParts& parts, std::size_t index, std::size_t total)
        : parts_(parts), index_(index), total_(total) {
        parts_.tell(index_, 0, total_);
    }
    void passed(std::size_t bytes) {
        done_ += bytes;
        sinceTold_ += bytes;
        if (sinceTold_ >= static_cast<std::size_t>(kProgressBytes)) {
            sinceTold_ = 0;
            parts_.tell(index_, done_, total_);
        }
    }
    void finish() { parts_.tell(index_, total_, total_); }

  private:
    const ProgressParts& parts_;
    std::size_t index_;
    std::size_t total_;
    std::size_t done_ = 0;
    std::size_t sinceTold_ = 0;
};

// The parts of a sort, in order, and what each costs, in milliseconds for a list of 1 GB of
// anchor records in no order, sorted in the window on the machine measured: the whole goes
// forward at about the pace of the time taken. Handing out the result's memory is most of it
// before the sorting proper; the merge, whose lines are all over the list, most of the rest (a
// list nearly in order merges much faster, and its bar just ends sooner).
enum SortPart : std::size_t {
    kCounting,   // the lines counted
    kTabling,    // an entry made for each
    kEncoding,   // the text's encoding judged
    kMeasuring,  // the sorted text's size
    kSizing,     // its memory handed out
    kClearing,   // and cleared
    kCutting,    // the lines cut into runs
    kRunning,    // each run sorted
    kSharing,    // the merge shared out
    kMerging,    // the runs merged into the result
};

ProgressParts sortParts(const SortProgress& progress) {
    return ProgressParts(progress, {114, 370, 38, 10, 2200, 60, 16, 858, 17, 7900});
}

// One part of the sort's work done by several threads at once, each telling the bytes it passes
// through a Teller of its own: every kProgressBytes, of the whole part's.
class SharedTally {
  public:
    SharedTally(const ProgressParts& parts, std::size_t index, std::size_t total)
        : parts_(parts), index_(index), total_(total) {
        parts_.tell(index_, 0, total_);
    }
    void finish() { parts_.tell(index_, total_, total_); }

    class Teller {
      public:
        explicit Teller(SharedTally& tally) : tally_(tally) {}
        void passed(std::size_t bytes) {
            sinceTold_ += bytes;
            if (sinceTold_ >= static_cast<std::size_t>(kProgressBytes)) {
                tally_.parts_.tell(tally_.index_, tally_.done_ += sinceTold_, tally_.total_);
                sinceTold_ = 0;
            }
        }

      private:
        SharedTally& tally_;
        std::size_t sinceTold_ = 0;
    };

  private:
    const ProgressParts& parts_;
    std::size_t index_;
    std::size_t total_;
    std::atomic<std::size_t> done_{0};
};

// The text in consecutive pieces of whole lines, one for each of the plan's threads: each ends
// after a line feed, which ends a line whatever comes next, or at the text's end.
std::vector<std::string_view> piecesOf(std::string_view text, const SortPlan& plan) {
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t count =
        plan.threads != 0
            ? plan.threads
            : std::clamp<std::size_t>(text.size() / (kLinesPerThread * kBytesPerLine), 1, cores);
    std::vector<std::string_view> pieces;
    std::size_t from = 0;
    for (std::size_t p = 0; p < count; ++p) {
        const std::size_t left = count - p;
        const std::size_t end =
            left == 1 ? text.size()
                      : std::max(from, pieceEnd(text, from, (text.size() - from) / left));
        pieces.push_back(text.substr(from, end - from));
        from = end;
    }
    return pieces;
}

// The lines of a text, 8 bytes each, which the sort puts in order where they are.
class LineTable {
  public:
    // Found on the plan's threads, a piece of the text each.
    LineTable(std::string_view text, const SortPlan& plan, const ProgressParts& parts)
        : text_(text) {
        const std::vector<std::string_view> pieces = piecesOf(text, plan);
        // Counted first: a table grown line by line would leave the room of its smaller copies
        // taken, memory the C library keeps rather than give back.
        std::vector<std::size_t> counts(pieces.size(), 0);
        SharedTally counting(parts, kCounting, text.size());
        runInParallel(pieces.size(), [&](std::size_t p) {
            SharedTally::Teller told(counting);
            // Counted here and stored once: the counts of all pieces share a cache line.
            std::size_t count = 0;
            forEachLine(pieces[p], [&](std::string_view line) {
                ++count;
                told.passed(line.size() + 1);
            });
            counts[p] = count;
        });
        counting.finish();
        std::vector<std::size_t> firsts(pieces.size() + 1, 0);
        for (std::size_t p = 0; p < pieces.size(); ++p) {
            firsts[p + 1] = firsts[p] + counts[p];
        }
        size_ = firsts.back();
        lines_ = std::make_unique_for_overwrite<PackedLine[]>(size_);
        adviseHugePages(lines_.get(), size_ * sizeof(PackedLine));
        populateInParallel(reinterpret_cast<char*>(lines_.get()), size_ * sizeof(PackedLine),
                           pieces.size(), [](std::size_t) {});
        std::vector<std::size_t> joined(pieces.size(), 0);
        SharedTally tabling(parts, kTabling, text.size());
        runInParallel(pieces.size(), [&](std::size_t p) {
            SharedTally::Teller told(tabling);
            PackedLine* out = lines_.get() + firsts[p];
            std::size_t bytes = 0;
            forEachLine(pieces[p], [&](std::string_view line) {
                *out++ = PackedLine(text_, line);
                bytes += line.size() + 2;
                told.passed(line.size() + 1);
            });
            joined[p] = bytes;
        });
        tabling.finish();
        for (const std::size_t bytes : joined) {
            joinedSize_ += bytes;
        }
    }

    std::string_view text() const { return text_; }
    std::span<PackedLine> lines() { return {lines_.get(), size_}; }
    std::string_view operator[](const PackedLine& line) const { return line.in(text_); }
    // The bytes all lines take once joined, each with its CR LF.
    std::size_t joinedSize() const { return joinedSize_; }

    // The bytes the lines take once joined, each with its CR LF.
    std::size_t joinedSize(std::span<const PackedLine> lines) const {
        std::size_t size = 0;
        for (const PackedLine& line : lines) {
            size += line.in(text_).size() + 2;
        }
        return size;
    }

  private:
    std::string_view text_;
    std::unique_ptr<PackedLine[]> lines_;
    std::size_t size_ = 0;
    std::size_t joinedSize_ = 0;
};

// The text's encoding (detectEncoding's), judged a piece at a time (pieceEnd's): no UTF-8
// sequence holds a line feed.
ByteEncoding encodingInPieces(std::string_view text, PartTally& tally) {
    for (std::size_t from = 0; from < text.size();) {
        const std::size_t end = pieceEnd(text, from, static_cast<std::size_t>(kProgressBytes));
        if (!isValidUtf8(text.substr(from, end - from))) {
            return ByteEncoding::Windows1252;
        }
        tally.passed(end - from);
        from = end;
    }
    return ByteEncoding::Utf8;
}

// Consecutive lines of about runBytes each (at least one line), so that the text of a run lies
// together in memory.
std::vector<std::span<PackedLine>> cutIntoRuns(LineTable& table, std::size_t runBytes,
                                               PartTally& tally) {
    const std::span<PackedLine> lines = table.lines();
    std::vector<std::span<PackedLine>> runs;
    std::size_t start = 0;
    while (start < lines.size()) {
        std::size_t end = start;
        std::size_t bytes = 0;
        while (end < lines.size() && (end == start || bytes < runBytes)) {
            bytes += table[lines[end]].size() + 2;
            ++end;
        }
        runs.emplace_back(lines.data() + start, end - start);
        tally.passed(bytes);
        start = end;
    }
    return runs;
}

// Where each thread's share of the merge starts in every run: shareStarts[t][r], with
// shareStarts[threads][r] the run's end. The shares split the lines by value, at lines sampled
// from all runs, so that a line and all lines equal to it fall into one share.
std::vector<std::vector<std::size_t>> shareOut(const LineTable& table,
                                               const std::vector<std::span<PackedLine>>& runs,
                                               std::size_t threads,
                                               std::vector<RecordOrder>& orders) {
    std::vector<std::vector<std::size_t>> shareStarts(threads + 1,
                                                      std::vector<std::size_t>(runs.size(), 0));
    for (std::size_t r = 0; r < runs.size(); ++r) {
        shareStarts[threads][r] = runs[r].size();
    }
    if (threads == 1) {
        return shareStarts;
    }
    const std::size_t perRun = (kSampleLinesPerThread * threads + runs.size() - 1) / runs.size();
    std::vector<PackedLine> sample;
    for (const std::span<PackedLine> run : runs) {
        const std::size_t taken = std::min(perRun, run.size());
        for (std::size_t i = 0; i < taken; ++i) {
            sample.push_back(run[(2 * i + 1) * run.size() / (2 * taken)]);
        }
    }
    std::sort(sample.begin(), sample.end(), [&](const PackedLine& a, const PackedLine& b) {
        return orders[0].before(table[a], table[b]);
    });
    // Each share's start searched for in every run by a thread of its own, with its own order.
    runInParallel(threads, [&](std::size_t t) {
        if (t == 0) {
            return;
        }
        RecordOrder& order = orders[t];
        const auto before = [&](const PackedLine& a, const PackedLine& b) {
            return order.before(table[a], table[b]);
        };
        const PackedLine splitter = sample[t * sample.size() / threads];
        for (std::size_t r = 0; r < runs.size(); ++r) {
            shareStarts[t][r] = static_cast<std::size_t>(
                std::lower_bound(runs[r].begin(), runs[r].end(), splitter, before) -
                runs[r].begin());
        }
    });
    return shareStarts;
}

// The CRs and LFs of text, in blocks too short for a count of one byte to overflow, which the
// compiler counts many bytes at a time (a count as wide as the result, a byte at a time).
std::size_t breakBytes(std::string_view text) {
    constexpr std::size_t kBlock = 255;
    std::size_t count = 0;
    for (std::size_t from = 0; from < text.size(); from += kBlock) {
        const std::size_t end = std::min(from + kBlock, text.size());
        std::uint8_t inBlock = 0;
        for (std::size_t i = from; i < end; ++i) {
            inBlock = static_cast<std::uint8_t>(inBlock + static_cast<int>(text[i] == '\r') +
                                                static_cast<int>(text[i] == '\n'));
        }
        count += inBlock;
    }
    return count;
}

}  // namespace

SortedText sortedText(std::string_view text, const LocaleCollator& collator, const SortPlan& plan,
                      const SortProgress& progress) {
    SortedText sorted;
    const ProgressParts parts = sortParts(progress);
    LineTable table(cutAtNul(text), plan, parts);
    {
        PartTally encoding(parts, kEncoding, table.text().size());
        sorted.encoding = encodingInPieces(table.text(), encoding);
        encoding.finish();
    }
    const std::span<PackedLine> lines = table.lines();
    // Every thread writes its share straight into its place in the result.
    const std::size_t size = table.joinedSize();
    parts.tell(kMeasuring, 1, 1);
    sorted.text.reserve(size);
    adviseHugePages(sorted.text.data(), size);
    // The system hands out and clears the memory as it is first touched, which for a big list
    // takes seconds, much of them spent waiting on the machine underneath: it comes sooner asked
    // for on several threads. Then it is cleared as the string is sized, a step at a time: a stop
    // must not wait for all of it.
    constexpr std::size_t kSizingStep = std::size_t{16} << 20;
    std::atomic<std::size_t> populatedBytes{0};
    populateInParallel(
        sorted.text.data(), size, threadsFor(lines.size(), plan),
        [&](std::size_t bytes) { parts.tell(kSizing, populatedBytes += bytes, size); });
    parts.tell(kSizing, size, size);
    PartTally sizing(parts, kClearing, size);
    while (sorted.text.size() < size) {
        const std::size_t step = std::min(kSizingStep, size - sorted.text.size());
        sorted.text.resize(sorted.text.size() + step);
        sizing.passed(step);
    }
    sizing.finish();
    if (lines.size() < 2) {
        char* out = sorted.text.data();
        for (const PackedLine& line : lines) {
            out = writeLine(out, table[line]);
        }
        parts.tell(kMerging, 1, 1);
        return sorted;
    }

    const std::size_t threads = threadsFor(lines.size(), plan);
    std::vector<RecordOrder> orders;
    orders.reserve(threads);
    for (std::size_t t = 0; t < threads; ++t) {
        orders.emplace_back(collator, sorted.encoding);
    }

    // The work of the threads in bytes: each run's as it is sorted, then each share's as it is
    // merged.
    std::atomic<std::size_t> sortedBytes{0};
    std::atomic<std::size_t> mergedBytes{0};
    const auto progressed = [&](std::atomic<std::size_t>& done, SortPart part, std::size_t bytes) {
        parts.tell(part, done += bytes, size);
    };

    // Each run is sorted on its own, by whichever thread takes it next.
    const std::size_t runBytes = std::max<std::size_t>(
        1, std::min(std::max(plan.runBytes, (size + kMostRuns - 1) / kMostRuns), size / threads));
    PartTally cutting(parts, kCutting, size);
    const std::vector<std::span<PackedLine>> runs = cutIntoRuns(table, runBytes, cutting);
    cutting.finish();
    std::atomic<std::size_t> nextRun{0};
    runInParallel(threads, [&](std::size_t thread) {
        RecordOrder& order = orders[thread];
        for (std::size_t r = nextRun++; r < runs.size(); r = nextRun++) {
            // Merging makes fewer comparisons than std::sort's partitions, and they are the cost.
            std::stable_sort(runs[r].begin(), runs[r].end(),
                             [&](const PackedLine& a, const PackedLine& b) {
                                 return order.before(table[a], table[b]);
                             });
            progressed(sortedBytes, kRunning, table.joinedSize(runs[r]));
        }
    });

    // Then each thread merges its share of every run into its place in the result, which starts
    // where the shares before it end.
    const std::vector<std::vector<std::size_t>> shareStarts =
        shareOut(table, runs, threads, orders);
    const auto shareOf = [&](std::size_t thread) {
        std::vector<SortedRun> share;
        for (std::size_t r = 0; r < runs.size(); ++r) {
            share.emplace_back(runs[r].subspan(
                shareStarts[thread][r], shareStarts[thread + 1][r] - shareStarts[thread][r]));
        }
        return share;
    };
    std::vector<std::size_t> shareBytes(threads, 0);
    runInParallel(threads, [&](std::size_t thread) {
        for (const SortedRun piece : shareOf(thread)) {
            shareBytes[thread] += table.joinedSize(piece);
        }
    });
    parts.tell(kSharing, 1, 1);
    runInParallel(threads, [&](std::size_t thread) {
        std::size_t start = 0;
        for (std::size_t t = 0; t < thread; ++t) {
            start += shareBytes[t];
        }
        char* out = sorted.text.data() + start;
        char* told = out;
        RunMerger merger(shareOf(thread), table.text(), orders[thread]);
        while (!merger.done()) {
            out = writeLine(out, merger.next());
            if (out - told >= kProgressBytes) {
                progressed(mergedBytes, kMerging, static_cast<std::size_t>(out - told));
                told = out;
            }
        }
        progressed(mergedBytes, kMerging, static_cast<std::size_t>(out - told));
    });
    return sorted;
}

std::size_t sortMemoryNeed(std::string_view text, const SortProgress& progress) {
    // Every CR and every LF may end a line, and the last line may have no break. Counted a piece
    // at a time.
    std::size_t breaks = 0;
    constexpr auto kPieceBytes = static_cast<std::size_t>(kProgressBytes);
    for (std::size_t from = 0; from < text.size(); from += kPieceBytes) {
        const std::string_view piece = text.substr(from, kPieceBytes);
        breaks += breakBytes(piece);
        if (progress) {
            progress(from + piece.size(), text.size());
        }
    }
    return text.size() + 2 * (breaks + 1) + (breaks + 1) * sizeof(PackedLine);
}

}  // namespace quorvel
