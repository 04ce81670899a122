// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

// quorvel-harvest: the links of many saved pages and web archives at once, from the command
// line, through the same scan and conversion as the two editions.

#include <sched.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "batch_run.h"
#include "exceptions.h"
#include "extract_edition.h"
#include "file_io.h"
#include "input_list.h"
#include "input_shard.h"
#include "progress_line.h"
#include "run_summary.h"
#include "stop_request.h"

namespace {

using namespace quorvel;

constexpr const char* kProgram = "quorvel-harvest";
constexpr const char* kSynopsis = "Usage: quorvel-harvest [OPTIONS] [INPUT...]";

std::atomic<bool> stopRequested = false;
volatile std::sig_atomic_t stopSignal = 0;

void onStopSignal(int signal) {
    stopSignal = signal;
    stopRequested = true;
}

// SIGINT, SIGTERM and SIGHUP end the batch at once; a read that waits is interrupted.
void catchStopSignals() {
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        ::sigaction(signal, &action, nullptr);
    }
}

unsigned usableCores() {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (::sched_getaffinity(0, sizeof cores, &cores) == 0) {
        return static_cast<unsigned>(std::max(1, CPU_COUNT(&cores)));
    }
    return std::max(1U, std::thread::hardware_concurrency());
}

// Standard error, shared by the words of the batch and the progress line, which is taken off
// before a word and put back after it.
class Terminal {
  public:
    explicit Terminal(bool progress) : progress_(progress) {}

    void say(const std::string& words) {
        const std::lock_guard lock(mutex_);
        clearLine();
        const std::string line = std::string(kProgram) + ": " + words + "\n";
        writeAll(line);
    }
    void show(const std::string& line) {
        const std::lock_guard lock(mutex_);
        if (progress_) {
            writeAll("\r" + line + "\x1b[K");
            shown_ = true;
        }
    }
    void clear() {
        const std::lock_guard lock(mutex_);
        clearLine();
    }

  private:
    void clearLine() {
        if (shown_) {
            writeAll("\r\x1b[K");
            shown_ = false;
        }
    }
    static void writeAll(std::string_view text) {
        while (!text.empty()) {
            const ssize_t written = ::write(STDERR_FILENO, text.data(), text.size());
            if (written < 0 && errno == EINTR) {
                continue;
            }
            if (written <= 0) {
                return;
            }
            text.remove_prefix(static_cast<std::size_t>(written));
        }
    }

    std::mutex mutex_;
    bool progress_;
    bool shown_ = false;
};

// Writes the output to standard output as it comes; the reason where it could not.
std::optional<std::string> writeToStandardOutput(BatchRun& run) {
    for (std::string piece = run.next(); !piece.empty(); piece = run.next()) {
        std::string_view rest = piece;
        while (!rest.empty()) {
            const ssize_t written = ::write(STDOUT_FILENO, rest.data(), rest.size());
            if (written < 0 && errno == EINTR) {
                if (stopRequested) {
                    throw CommandCancelled();
                }
                continue;
            }
            if (written < 0) {
                return std::strerror(errno);
            }
            rest.remove_prefix(static_cast<std::size_t>(written));
        }
    }
    return std::nullopt;
}

struct Options {
    std::vector<std::string> inputs;
    std::string format = "lines";
    std::string output;
    std::string edition = "full";
    bool sort = false;
    bool resolve = false;
    unsigned jobs = 0;
    std::vector<std::string> globs;
    bool follow = false;
    std::string inputsFrom;
    bool nulSeparated = false;
    bool quiet = false;
    std::optional<InputShard> shard;
    std::string report;
};

// The whole of a list of inputs; raises the reason it cannot be read, the caller naming it.
std::string readWholeList(const std::string& path) {
    FILE* file = path == "-" ? stdin : std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        throw std::runtime_error(std::strerror(errno));
    }
    std::string list;
    char block[65536];
    std::size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0) {
        list.append(block, got);
    }
    const bool failed = std::ferror(file) != 0;
    if (file != stdin) {
        std::fclose(file);
    }
    if (failed) {
        throw std::runtime_error("cannot be read");
    }
    return list;
}

int usageError(const std::string& what) {
    std::cerr << kProgram << ": " << what << "\n"
              << kSynopsis << "\nTry '" << kProgram << " --help' for more.\n";
    return 2;
}

// The options from the command line; an exit status where the program ends there (help, the
// version, a usage error).
std::optional<int> parseOptions(int argc, char** argv, Options& options) {
    CLI::App app{
        "Harvests the links of saved web pages and web archives (WARC), many at once: "
        "each page's anchors, as the Quorvel window lists them, and its link lines, "
        "as its \"Convert to CSV\" gives them.",
        kProgram};
    app.set_version_flag("--version", std::string(kProgram) + " " + QUORVEL_VERSION);
    app.add_option("INPUT", options.inputs,
                   "HTML files, folders (walked for pages and archives), web archives, or - for "
                   "standard input")
        ->type_name("");
    app.add_option("-f,--format", options.format,
                   "lines (link lines, as \"Convert to CSV\"), records (as urlsave.txt), csv or "
                   "jsonl")
        ->type_name("FORMAT")
        ->check(CLI::IsMember({"lines", "records", "csv", "jsonl"}))
        ->default_str("lines");
    app.add_option("-o,--output", options.output,
                   "write to FILE, complete or not at all, instead of standard output")
        ->type_name("FILE");
    app.add_option("--edition", options.edition,
                   "full (separator \" , \") or lean (separator \",\")")
        ->type_name("EDITION")
        ->check(CLI::IsMember({"full", "lean"}))
        ->default_str("full");
    app.add_flag("--sort", options.sort,
                 "sort each page's records as the full edition's Sort does (your locale, letter "
                 "case ignored)");
    app.add_flag("--resolve", options.resolve,
                 "csv and jsonl: add each link's address resolved against the page's base "
                 "(url), and keep the links whose url is http or https");
    app.add_option("-j,--jobs", options.jobs, "work on N pages at once (default: every core)")
        ->check(CLI::Validator(
            [](const std::string& value) {
                return value.find_first_not_of("0123456789") == std::string::npos &&
                               value.find_first_not_of('0') != std::string::npos
                           ? std::string()
                           : "the jobs are a whole number of 1 or more, not " + value;
            },
            ""))
        ->type_name("N");
    app.add_option("-g,--glob", options.globs,
                   "in folders, take the files whose names match PATTERN (a leading ! leaves "
                   "them out); one a -g, repeatable")
        ->allow_extra_args(false)
        ->type_name("PATTERN");
    app.add_flag("-L,--follow", options.follow, "follow links to folders");
    app.add_option("--inputs-from", options.inputsFrom,
                   "read input paths from FILE, one a line (- for standard input)")
        ->type_name("FILE");
    app.add_flag("-0,--null", options.nulSeparated,
                 "with --inputs-from: the paths end with NUL, as find -print0 gives them");
    std::string shard;
    app.add_option("--shard", shard,
                   "harvest only part I (from 0) of the inputs cut into N parts of about equal "
                   "bytes; slurm: the part of this task of a Slurm job array")
        ->type_name("I/N|slurm");
    app.add_option("--report", options.report,
                   "write what the run did (inputs, pages, links, failures) to FILE as JSON")
        ->type_name("FILE");
    app.add_flag("-q,--quiet", options.quiet, "no progress line and no summary at the end");
    app.get_formatter()->column_width(28);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& help) {
        return app.exit(help);
    } catch (const CLI::CallForVersion& version) {
        return app.exit(version);
    } catch (const CLI::ParseError& error) {
        return usageError(error.what());
    }
    if (options.resolve && options.format != "csv" && options.format != "jsonl") {
        return usageError("--resolve goes with --format csv or jsonl");
    }
    if (options.nulSeparated && options.inputsFrom.empty()) {
        return usageError("-0 goes with --inputs-from");
    }
    if (options.inputs.empty() && options.inputsFrom.empty()) {
        return usageError("no input given");
    }
    if (!shard.empty()) {
        try {
            options.shard =
                shardFromText(shard, [](const char* name) { return std::getenv(name); });
        } catch (const ShardError& error) {
            return usageError(error.what());
        }
    }
    return std::nullopt;
}

BatchOptions batchOptions(const Options& options) {
    BatchOptions batch;
    batch.output.format = options.format == "records" ? OutputFormat::Records
                          : options.format == "csv"   ? OutputFormat::Csv
                          : options.format == "jsonl" ? OutputFormat::Jsonl
                                                      : OutputFormat::Lines;
    batch.output.separator =
        options.edition == "lean" ? kLeanExtractEdition.separator : kFullExtractEdition.separator;
    batch.output.resolve = options.resolve;
    batch.sort = options.sort;
    batch.jobs = options.jobs > 0 ? options.jobs : usableCores();
    return batch;
}

// The progress line, four times a second, for as long as it lives.
class ProgressShown {
  public:
    ProgressShown(Terminal& terminal, const BatchProgress& progress, std::size_t inputs,
                  std::uint64_t bytes)
        : terminal_(terminal) {
        const auto started = std::chrono::steady_clock::now();
        thread_ = std::thread([this, &progress, inputs, bytes, started] {
            std::unique_lock lock(mutex_);
            while (
                !ended_.wait_for(lock, std::chrono::milliseconds(250), [this] { return end_; })) {
                terminal_.show(progressLine(progress.inputsDone, inputs, progress.bytesRead, bytes,
                                            std::chrono::steady_clock::now() - started));
            }
        });
    }
    ProgressShown(const ProgressShown&) = delete;
    ProgressShown& operator=(const ProgressShown&) = delete;
    ~ProgressShown() {
        {
            const std::lock_guard lock(mutex_);
            end_ = true;
        }
        ended_.notify_all();
        thread_.join();
        terminal_.clear();
    }

  private:
    Terminal& terminal_;
    std::mutex mutex_;
    std::condition_variable ended_;
    bool end_ = false;
    std::thread thread_;
};

// The inputs of the batch, in order: the arguments and the listed paths, folders walked, and of
// them the shard's part. What cannot be listed is told, and is a failure of the first part only,
// so that a list cut into parts fails once, as it does whole.
std::vector<HarvestInput> batchInputs(const Options& options, Terminal& terminal,
                                      RunSummary& summary) {
    const bool tellsListing = !options.shard || options.shard->index == 0;
    const auto listingFailed = [&](const std::string& name, const std::string& problem) {
        if (tellsListing) {
            terminal.say(name + ": " + problem);
            summary.failures.push_back({name, problem});
        }
    };
    std::vector<std::string> arguments = options.inputs;
    if (!options.inputsFrom.empty()) {
        try {
            const std::vector<std::string> listed =
                inputListEntries(readWholeList(options.inputsFrom), options.nulSeparated);
            arguments.insert(arguments.end(), listed.begin(), listed.end());
        } catch (const std::exception& error) {
            listingFailed(options.inputsFrom, error.what());
        }
    }
    InputRules rules;
    rules.globs = options.globs;
    rules.followFolderLinks = options.follow;
    std::vector<HarvestInput> inputs =
        expandInputs(arguments, rules, fileLooksLikeArchive,
                     [&](const std::string& name, const std::string& problem, bool failure) {
                         if (failure) {
                             listingFailed(name, problem);
                         } else if (tellsListing) {
                             terminal.say(name + ": " + problem);
                         }
                     });
    if (options.shard) {
        std::vector<std::uint64_t> sizes;
        sizes.reserve(inputs.size());
        for (const HarvestInput& input : inputs) {
            sizes.push_back(input.size);
        }
        const ShardRange part = shardRange(sizes, *options.shard);
        inputs.erase(inputs.begin() + static_cast<std::ptrdiff_t>(part.last), inputs.end());
        inputs.erase(inputs.begin(), inputs.begin() + static_cast<std::ptrdiff_t>(part.first));
    }
    return inputs;
}

// The end of a run: its summary told, and written as a report where one is asked for. Returns
// the exit status.
int endOfRun(const Options& options, Terminal& terminal, RunSummary& summary,
             const BatchProgress& progress, std::chrono::steady_clock::time_point started) {
    summary.pages = progress.pages;
    summary.links = progress.links;
    summary.status = summary.failures.empty() ? 0 : 1;
    summary.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (!options.quiet) {
        terminal.say(summaryLine(summary));
    }
    if (!options.report.empty()) {
        try {
            writeFileReplacing(options.report, summaryJson(summary));
        } catch (const std::exception& error) {
            terminal.say(error.what());
            return 1;
        }
    }
    return summary.status;
}

// The batch, from the options to the exit status.
int harvest(const Options& options) {
    const auto started = std::chrono::steady_clock::now();
    const bool progressShown = !options.quiet && ::isatty(STDERR_FILENO) != 0;
    Terminal terminal(progressShown);
    catchStopSignals();
    RunSummary summary;
    summary.shard = options.shard;
    std::vector<HarvestInput> inputs = batchInputs(options, terminal, summary);
    std::uint64_t totalBytes = 0;
    for (const HarvestInput& input : inputs) {
        totalBytes += input.size;
    }
    summary.inputs = inputs.size();
    summary.bytes = totalBytes;
    BatchProgress progress;
    {
        std::optional<ProgressShown> shown;
        if (progressShown) {
            shown.emplace(terminal, progress, summary.inputs, totalBytes);
        }
        BatchRun run(
            std::move(inputs), batchOptions(options),
            [&](const BatchNote& note) {
                terminal.say(note.input + ": " + note.words);
                if (note.failure) {
                    summary.failures.push_back({note.input, note.words});
                }
            },
            progress, stopRequested);
        try {
            if (options.output.empty()) {
                if (const auto failed = writeToStandardOutput(run)) {
                    terminal.say("standard output: " + *failed);
                    summary.failures.push_back({"standard output", *failed});
                }
            } else {
                writeFileReplacing(options.output,
                                   ViewBytes::inPieces(0, [&run] { return run.next(); }));
            }
        } catch (const CommandCancelled&) {
            shown.reset();
            // Ended by a signal: the output file as it was, and no report; the process ends by
            // the signal, as the shell and a scheduler expect.
            std::signal(stopSignal, SIG_DFL);
            std::raise(stopSignal);
            return 128 + stopSignal;
        } catch (const std::exception& error) {
            shown.reset();
            terminal.say(error.what());
            summary.failures.push_back({options.output, error.what()});
            endOfRun(options, terminal, summary, progress, started);
            // Threads may wait on inputs that never end (a pipe): the process ends here.
            std::_Exit(1);
        }
    }
    return endOfRun(options, terminal, summary, progress, started);
}

}  // namespace

int main(int argc, char** argv) {
    try {
        Options options;
        if (const std::optional<int> status = parseOptions(argc, argv, options)) {
            return *status;
        }
        return harvest(options);
    } catch (const std::exception& error) {
        std::cerr << kProgram << ": " << error.what() << "\n";
        return 1;
    }
}
