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

#include "background_sizing.h"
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
// The lines sampled to share out the merge, for each thread.
constexpr std::size_t kSampleLinesPerThread = 256;
// The most runs a list is cut into (SortPlan::runBytes).
constexpr std::size_t kMostRuns = 256;
// The passes over the whole text go by pieces of about this many bytes, each thread taking the
// next one left, so that a thread the system holds up holds up little of the work.
constexpr std::size_t kPieceBytes = std::size_t{4} << 20;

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

// The parts of a sort, in order, and what each costs, in milliseconds for a list of 1 GB of
// anchor records in no order, the median of seven sorts on the machine measured: the whole goes
// forward at about the pace of the time taken. The result's memory is handed out meanwhile, from
// the count on, and what is left of it once the merge is shared out is waited for (from nothing
// to 0.03 s there); the runs sorted and merged are most of the rest (a list nearly in order sorts
// and merges much faster, and its bar just ends sooner).
enum SortPart : std::size_t {
    kCounting,  // the lines counted, and the sorted text's size
    kTabling,   // an entry made for each
    kEncoding,  // the text's encoding judged
    kCutting,   // the lines cut into runs
    kRunning,   // each run sorted
    kSharing,   // the merge shared out
    kSizing,    // the rest of the result's memory handed out and cleared
    kMerging,   // the runs merged into the result
};

ProgressParts sortParts(const SortProgress& progress) {
    return ProgressParts(progress, {14, 21, 5, 2, 186, 5, 19, 115});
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

// The threads that find a text's lines, before they are counted: 0 for one a core, and fewer
// for a short text.
std::size_t threadsForText(std::string_view text, const SortPlan& plan) {
    if (plan.threads != 0) {
        return plan.threads;
    }
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    return std::clamp<std::size_t>(text.size() / (kLinesPerThread * kBytesPerLine), 1, cores);
}

// The text in consecutive pieces of whole lines, of about kPieceBytes each and at least one for
// each of threads: each ends after a line feed, which ends a line whatever comes next, or at the
// text's end.
std::vector<std::string_view> piecesOf(std::string_view text, std::size_t threads) {
    const std::size_t count = std::max(threads, (text.size() + kPieceBytes - 1) / kPieceBytes);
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

// The text up to its first NUL byte (cutAtNul's), searched for a piece at a time on the pool's
// threads.
std::string_view cutAtNulInParallel(std::string_view text, WorkerPool& pool) {
    std::atomic<std::size_t> nul = text.size();
    std::atomic<std::size_t> next{0};
    pool.run(pool.size(), [&](std::size_t) {
        // Pieces are taken in order: none after a NUL found needs searching.
        for (std::size_t from = next.fetch_add(kPieceBytes); from < nul;
             from = next.fetch_add(kPieceBytes)) {
            const std::string_view piece = text.substr(from, kPieceBytes);
            const std::size_t before = cutAtNul(piece).size();
            std::size_t first = nul;
            while (before < piece.size() && from + before < first &&
                   !nul.compare_exchange_weak(first, from + before)) {
            }
        }
    });
    return text.substr(0, nul);
}

// The lines of each piece of a text (piecesOf), counted.
struct LineCount {
    std::vector<std::size_t> firsts;  // the first line of each piece, then the number of lines
    // The bytes the lines before each piece take once joined, each with CR LF, then all lines'.
    std::vector<std::size_t> joinedFirsts;
    std::size_t lines() const { return firsts.back(); }
    std::size_t joinedSize() const { return joinedFirsts.back(); }
};

LineCount countLines(std::string_view text, const std::vector<std::string_view>& pieces,
                     WorkerPool& pool, const ProgressParts& parts) {
    std::vector<std::size_t> counts(pieces.size(), 0);
    std::vector<std::size_t> joined(pieces.size(), 0);
    SharedTally counting(parts, kCounting, text.size());
    std::atomic<std::size_t> next{0};
    pool.run(pool.size(), [&](std::size_t) {
        SharedTally::Teller told(counting);
        for (std::size_t p = next++; p < pieces.size(); p = next++) {
            // Counted here and stored once: the counts of all pieces share a cache line.
            std::size_t count = 0;
            std::size_t bytes = 0;
            forEachLine(pieces[p], [&](std::string_view line) {
                ++count;
                bytes += line.size() + 2;
                told.passed(line.size() + 1);
            });
            counts[p] = count;
            joined[p] = bytes;
        }
    });
    counting.finish();
    LineCount counted;
    counted.firsts.assign(pieces.size() + 1, 0);
    counted.joinedFirsts.assign(pieces.size() + 1, 0);
    for (std::size_t p = 0; p < pieces.size(); ++p) {
        counted.firsts[p + 1] = counted.firsts[p] + counts[p];
        counted.joinedFirsts[p + 1] = counted.joinedFirsts[p] + joined[p];
    }
    return counted;
}

// The lines of a text, 8 bytes each, which the sort puts in order where they are.
class LineTable {
  public:
    // Room for the lines as counted, handed out by up to threads threads: sized from the count,
    // as a table grown line by line would leave the room of its smaller copies taken, memory the
    // C library keeps rather than give back.
    LineTable(std::string_view text, const LineCount& counted, std::size_t threads)
        : text_(text), size_(counted.lines()) {
        lines_ = std::make_unique_for_overwrite<PackedLine[]>(size_);
        populateInParallel(reinterpret_cast<char*>(lines_.get()), size_ * sizeof(PackedLine),
                           threads, [](std::size_t) {});
    }

    // The lines of the text's pieces, as counted, found on the pool's threads.
    void tableLines(const std::vector<std::string_view>& pieces, const LineCount& counted,
                    WorkerPool& pool, const ProgressParts& parts) {
        SharedTally tabling(parts, kTabling, text_.size());
        std::atomic<std::size_t> next{0};
        pool.run(pool.size(), [&](std::size_t) {
            SharedTally::Teller told(tabling);
            for (std::size_t p = next++; p < pieces.size(); p = next++) {
                PackedLine* out = lines_.get() + counted.firsts[p];
                forEachLine(pieces[p], [&](std::string_view line) {
                    *out++ = PackedLine(text_, line);
                    told.passed(line.size() + 1);
                });
            }
        });
        tabling.finish();
    }

    std::string_view text() const { return text_; }
    std::span<PackedLine> lines() { return {lines_.get(), size_}; }
    std::string_view operator[](const PackedLine& line) const { return line.in(text_); }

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
};

// The text's encoding (detectEncoding's), judged a piece at a time (pieceEnd's) on the pool's
// threads: no UTF-8 sequence holds a line feed.
ByteEncoding encodingInPieces(std::string_view text, const std::vector<std::string_view>& pieces,
                              WorkerPool& pool, const ProgressParts& parts) {
    SharedTally judging(parts, kEncoding, text.size());
    std::atomic<bool> valid = true;
    std::atomic<std::size_t> next{0};
    pool.run(pool.size(), [&](std::size_t) {
        SharedTally::Teller told(judging);
        for (std::size_t p = next++; p < pieces.size() && valid; p = next++) {
            const std::string_view piece = pieces[p];
            for (std::size_t from = 0; from < piece.size() && valid;) {
                const std::size_t end =
                    pieceEnd(piece, from, static_cast<std::size_t>(kProgressBytes));
                if (!isValidUtf8(piece.substr(from, end - from))) {
                    valid = false;
                }
                told.passed(end - from);
                from = end;
            }
        }
    });
    judging.finish();
    return valid ? ByteEncoding::Utf8 : ByteEncoding::Windows1252;
}

// Consecutive lines of about runBytes each (at least one line), so that the text of a run lies
// together in memory: a run ends with the line that reaches the next multiple of runBytes of the
// joined text, which each piece's lines (as counted) find on their own, on the pool's threads.
std::vector<std::span<PackedLine>> cutIntoRuns(LineTable& table, const LineCount& counted,
                                               std::size_t runBytes, WorkerPool& pool,
                                               const ProgressParts& parts) {
    const std::span<PackedLine> lines = table.lines();
    const std::size_t pieces = counted.firsts.size() - 1;
    std::vector<std::vector<std::size_t>> endsInPieces(pieces);
    SharedTally cutting(parts, kCutting, counted.joinedSize());
    std::atomic<std::size_t> next{0};
    pool.run(pool.size(), [&](std::size_t) {
        SharedTally::Teller told(cutting);
        for (std::size_t p = next++; p < pieces; p = next++) {
            std::size_t joined = counted.joinedFirsts[p];
            std::size_t reach = (joined / runBytes + 1) * runBytes;
            for (std::size_t i = counted.firsts[p]; i < counted.firsts[p + 1]; ++i) {
                const std::size_t bytes = table[lines[i]].size() + 2;
                joined += bytes;
                if (joined >= reach) {
                    endsInPieces[p].push_back(i + 1);
                    reach = (joined / runBytes + 1) * runBytes;
                }
                told.passed(bytes);
            }
        }
    });
    cutting.finish();
    std::vector<std::span<PackedLine>> runs;
    std::size_t start = 0;
    const auto cut = [&](std::size_t end) {
        runs.emplace_back(lines.data() + start, end - start);
        start = end;
    };
    for (const std::vector<std::size_t>& ends : endsInPieces) {
        std::for_each(ends.begin(), ends.end(), cut);
    }
    if (start < lines.size()) {
        cut(lines.size());
    }
    return runs;
}

// Where each thread's share of the merge starts in every run: shareStarts[t][r], with
// shareStarts[threads][r] the run's end. The shares split the lines by value, at lines sampled
// from all runs, so that a line and all lines equal to it fall into one share.
std::vector<std::vector<std::size_t>> shareOut(const LineTable& table,
                                               const std::vector<std::span<PackedLine>>& runs,
                                               WorkerPool& pool, std::size_t threads,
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
    pool.run(threads, [&](std::size_t t) {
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
    const ProgressParts parts = sortParts(progress);
    // Threads started once, for all passes: in a sort that starts a dozen threads for each, that
    // adds up; and while the result's memory is handed out, starting a thread waits for it.
    const std::size_t finders = threadsForText(text, plan);
    WorkerPool pool(finders);
    const std::string_view listed = cutAtNulInParallel(text, pool);
    const std::vector<std::string_view> pieces = piecesOf(listed, finders);
    const LineCount counted = countLines(listed, pieces, pool, parts);
    // Every thread writes its share straight into its place in the result, whose memory is
    // handed out meanwhile: the system hands out and clears it as it is first touched, which for
    // a big list takes seconds, much of them spent waiting on the machine underneath.
    const std::size_t size = counted.joinedSize();
    const std::size_t threads = std::min(threadsFor(counted.lines(), plan), pool.size());
    // The table's memory first: the system is slower to hand out memory to several buffers at
    // once, and the table is needed first.
    LineTable table(listed, counted, threads);
    SortedText sorted;
    sorted.text.reserve(size);
    BackgroundSizing sizing(sorted.text, size, threads);
    table.tableLines(pieces, counted, pool, parts);
    sorted.encoding = encodingInPieces(listed, pieces, pool, parts);
    const std::span<PackedLine> lines = table.lines();
    if (lines.size() < 2) {
        sizing.wait(parts.part(kSizing));
        char* out = sorted.text.data();
        for (const PackedLine& line : lines) {
            out = writeLine(out, table[line]);
        }
        parts.tell(kMerging, 1, 1);
        return sorted;
    }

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
    const std::vector<std::span<PackedLine>> runs =
        cutIntoRuns(table, counted, runBytes, pool, parts);
    std::atomic<std::size_t> nextRun{0};
    pool.run(threads, [&](std::size_t thread) {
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
        shareOut(table, runs, pool, threads, orders);
    const auto shareOf = [&](std::size_t thread) {
        std::vector<SortedRun> share;
        for (std::size_t r = 0; r < runs.size(); ++r) {
            share.emplace_back(runs[r].subspan(
                shareStarts[thread][r], shareStarts[thread + 1][r] - shareStarts[thread][r]));
        }
        return share;
    };
    std::vector<std::size_t> shareBytes(threads, 0);
    pool.run(threads, [&](std::size_t thread) {
        for (const SortedRun piece : shareOf(thread)) {
            shareBytes[thread] += table.joinedSize(piece);
        }
    });
    parts.tell(kSharing, 1, 1);
    sizing.wait(parts.part(kSizing));
    pool.run(threads, [&](std::size_t thread) {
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
    // at a time, by whichever thread takes the next.
    constexpr auto kCountedBytes = static_cast<std::size_t>(kProgressBytes);
    const std::size_t threads = threadsForText(text, SortPlan{});
    std::atomic<std::size_t> nextPiece{0};
    std::atomic<std::size_t> counted{0};
    std::atomic<std::size_t> breaks{0};
    std::atomic<bool> stopped = false;
    runInParallel(threads, [&](std::size_t) {
        std::size_t found = 0;
        for (std::size_t from = nextPiece.fetch_add(kCountedBytes); from < text.size() && !stopped;
             from = nextPiece.fetch_add(kCountedBytes)) {
            const std::string_view piece = text.substr(from, kCountedBytes);
            found += breakBytes(piece);
            const std::size_t done = counted += piece.size();
            if (progress) {
                try {
                    progress(done, text.size());
                } catch (...) {
                    stopped = true;
                    throw;
                }
            }
        }
        breaks += found;
    });
    // Threads tell in any order: the last word is the whole.
    if (progress) {
        progress(text.size(), text.size());
    }
    const std::size_t lines = breaks + 1;
    return text.size() + 2 * lines + lines * sizeof(PackedLine);
}

}  // namespace quorvel
