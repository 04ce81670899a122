// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "batch_run.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

#include "archive_reader.h"
#include "file_descriptor.h"
#include "output_spool.h"
#include "page_content_decoder.h"
#include "page_encoding.h"
#include "page_scan.h"
#include "stop_request.h"
#include "url_resolution.h"

namespace quorvel {
namespace {

// How much of a file is read at a time.
constexpr std::size_t kReadBytes = std::size_t{1} << 20;
// A page of an archive whose body is past this is scanned as it streams by the thread that reads
// the archive, never held whole; smaller ones are handed to any thread free.
constexpr std::size_t kHandedPageBytes = std::size_t{8} << 20;

// Ends a thread's work on an input once the batch is to stop.
struct Stopped {};

// A page of an archive, scanned by whichever thread takes it first: a free one, or the thread
// reading the archive when the pages waiting for it are too many.
struct PageJob {
    std::atomic<bool> claimed = false;
    std::string body;  // as its Content-Encoding has it, which the scanning thread undoes
    PageOrigin origin;
    std::string contentEncoding;
    std::uint64_t offset = 0;
    bool cutShort = false;           // by its writer, or by damage
    std::vector<std::string> notes;  // what did not decode, for standard error
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::string output;
    std::string failure;
};

// Where in an archive a record's words are about.
std::string recordAt(std::uint64_t offset, const std::string& targetUri) {
    std::string where = "record at offset " + std::to_string(offset);
    if (!targetUri.empty()) {
        where += " (" + targetUri + ")";
    }
    return where;
}

std::string describe(const ArchiveProblem& problem) {
    return recordAt(problem.offset, problem.targetUri) + ": " + problem.message;
}

}  // namespace

struct BatchRun::State {
    State(std::vector<HarvestInput> theInputs, BatchOptions theOptions, BatchMessage theMessage,
          BatchProgress& theProgress, const StopFlag& theStop)
        : inputs(std::move(theInputs)),
          options(theOptions),
          message(std::move(theMessage)),
          progress(theProgress),
          stop(theStop) {
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            spools.push_back(std::make_unique<OutputSpool>());
        }
        const unsigned jobs = std::max(1U, options.jobs);
        for (unsigned worker = 0; worker < jobs; ++worker) {
            workers.emplace_back([this] { work(); });
        }
    }

    ~State() {
        {
            const std::lock_guard lock(mutex);
            ending = true;
        }
        wake.notify_all();
        for (std::thread& worker : workers) {
            worker.join();
        }
    }

    bool stopping() const { return stop || ending; }

    void work() {
        while (true) {
            std::unique_lock lock(mutex);
            ++idle;
            wake.wait(lock,
                      [this] { return !pages.empty() || nextInput < inputs.size() || ending; });
            --idle;
            if (!pages.empty()) {
                const std::shared_ptr<PageJob> job = pages.front();
                pages.pop_front();
                lock.unlock();
                runPage(*job);
            } else if (nextInput < inputs.size() && !stopping()) {
                const std::size_t input = nextInput++;
                lock.unlock();
                readInput(input);
            } else if (ending || stopping()) {
                return;
            }
        }
    }

    PageScan::Options scanOptions() const {
        return {options.sort, options.output.resolve &&
                                  options.output.format != OutputFormat::Lines &&
                                  options.output.format != OutputFormat::Records};
    }

    std::string pageOutput(PageScan& scan, const PageOrigin& origin) const {
        const PageScan::Result result = scan.finish();
        std::string out;
        progress.links += appendPageOutput(result, origin, options.output, out);
        return out;
    }

    // Runs a page's scan, unless another thread has taken it.
    void runPage(PageJob& job) {
        bool unclaimed = false;
        if (!job.claimed.compare_exchange_strong(unclaimed, true)) {
            return;
        }
        try {
            PageScan scan(scanOptions());
            if (job.contentEncoding.empty()) {
                scan.feed(job.body);
            } else {
                PageContentDecoder decoder(job.contentEncoding,
                                           [&scan](std::string_view bytes) { scan.feed(bytes); });
                decoder.write(job.body);
                noteDecoding(job, decoder.finish(job.cutShort));
            }
            job.output = pageOutput(scan, job.origin);
        } catch (const std::exception& error) {
            job.failure = error.what();
        }
        queuedBytes -= job.body.size();
        std::string().swap(job.body);
        {
            const std::lock_guard lock(job.mutex);
            job.done = true;
        }
        job.finished.notify_all();
    }

    static void noteDecoding(PageJob& job, const std::vector<std::string>& problems) {
        for (const std::string& problem : problems) {
            job.notes.push_back(recordAt(job.offset, job.origin.name) + ": " + problem);
        }
    }

    // Reads the next block of the input; none at its end. What cannot be read raises. The
    // block's room is the thread's own, kept from input to input.
    std::string_view readBlock(int fd) {
        thread_local const std::unique_ptr<char[]> room(new char[kReadBytes]);
        while (true) {
            if (stopping()) {
                throw Stopped();
            }
            const ssize_t got = ::read(fd, room.get(), kReadBytes);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got < 0) {
                throw std::runtime_error(std::strerror(errno));
            }
            progress.bytesRead += static_cast<std::uint64_t>(got);
            return {room.get(), static_cast<std::size_t>(got)};
        }
    }

    void readInput(std::size_t index) {
        const HarvestInput& input = inputs[index];
        OutputSpool& spool = *spools[index];
        try {
            FileDescriptor own;
            int fd = STDIN_FILENO;
            if (!input.standardInput) {
                own.reset(::open(input.name.c_str(), O_RDONLY | O_CLOEXEC));
                if (!own.isOpen()) {
                    throw std::runtime_error(std::strerror(errno));
                }
                fd = own.get();
            }
            // Enough of the start to tell an archive from a page.
            std::string head;
            for (std::string_view block = readBlock(fd); !block.empty();
                 block = head.size() < kEncodingDetectionBytes ? readBlock(fd)
                                                               : std::string_view()) {
                head += block;
            }
            if (warcCompressionOf(head)) {
                readArchive(fd, head, input, spool);
            } else {
                readPage(fd, head, input, spool);
            }
        } catch (const Stopped&) {
        } catch (const std::exception& error) {
            spool.addMessage(input.name, error.what(), true);
            ++progress.failures;
        }
        spool.close();
        ++progress.inputsDone;
    }

    static PageOrigin fileOrigin(const HarvestInput& input) {
        return {input.name, input.standardInput ? "file:///dev/stdin" : fileUrl(input.name), {}};
    }

    void readPage(int fd, const std::string& head, const HarvestInput& input, OutputSpool& spool) {
        PageScan scan(scanOptions());
        scan.feed(head);
        if (head.size() >= kEncodingDetectionBytes) {
            for (std::string_view block = readBlock(fd); !block.empty(); block = readBlock(fd)) {
                scan.feed(block);
            }
        }
        spool.addOutput(pageOutput(scan, fileOrigin(input)));
        ++progress.pages;
    }

    // The pages of one archive, in its order, as they are found and scanned.
    class ArchivePages final : public ArchiveSink {
      public:
        ArchivePages(State& state, const HarvestInput& input, OutputSpool& spool)
            : state_(state), input_(input), spool_(spool) {}

        void pageBegins(const PageInfo& page) override {
            job_ = std::make_shared<PageJob>();
            job_->origin = {
                page.targetUri, page.targetUri,
                page.charset.empty() ? std::nullopt : std::optional<std::string>(page.charset)};
            job_->contentEncoding = page.contentEncoding;
            job_->offset = page.offset;
            job_->cutShort = page.truncated;
            if (page.truncated) {
                noteInOrder(
                    "record at offset " + std::to_string(page.offset) + " (" + page.targetUri +
                        "): cut short by its writer (" +
                        (page.truncatedReason.empty() ? "unspecified" : page.truncatedReason) +
                        "); harvested as far as it goes",
                    false);
            }
        }

        void pageBytes(std::string_view bytes) override {
            if (streaming_) {
                streamOn(bytes);
                return;
            }
            job_->body.append(bytes);
            if (job_->body.size() > kHandedPageBytes) {
                // Too big to hold: scanned here as it comes.
                streaming_.emplace(state_.scanOptions());
                if (!job_->contentEncoding.empty()) {
                    streamingDecoder_.emplace(job_->contentEncoding,
                                              [this](std::string_view b) { streaming_->feed(b); });
                }
                streamOn(job_->body);
                std::string().swap(job_->body);
            }
        }

        void pageEnds() override {
            ++state_.progress.pages;
            ++state_.pagesHeld;
            if (streaming_) {
                if (streamingDecoder_) {
                    noteDecoding(*job_, streamingDecoder_->finish(job_->cutShort));
                    streamingDecoder_.reset();
                }
                job_->output = state_.pageOutput(*streaming_, job_->origin);
                streaming_.reset();
                job_->claimed = true;
                job_->done = true;
                waiting_.push_back({job_, {}, false});
            } else if (state_.queuedBytes + job_->body.size() <= budget()) {
                state_.queuedBytes += job_->body.size();
                waiting_.push_back({job_, {}, false});
                bool someoneIdle = false;
                {
                    const std::lock_guard lock(state_.mutex);
                    // Pages their archive's own thread has scanned meanwhile leave the queue.
                    while (!state_.pages.empty() && state_.pages.front()->claimed) {
                        state_.pages.pop_front();
                    }
                    state_.pages.push_back(job_);
                    someoneIdle = state_.idle > 0;
                }
                // A thread busy with a page takes the next when it is done: only an idle one
                // is woken.
                if (someoneIdle) {
                    state_.wake.notify_one();
                }
            } else {
                waiting_.push_back({job_, {}, false});
                state_.queuedBytes += job_->body.size();
                state_.runPage(*job_);
            }
            job_.reset();
            handOver(false);
        }

        void problem(const ArchiveProblem& problem) override {
            if (job_) {
                job_->cutShort = true;  // a page's body broken: its end is no end
            }
            ++state_.progress.failures;
            noteInOrder(describe(problem), true);
        }

        // Everything still waiting, in order, once the archive has ended.
        void finish() { handOver(true); }

        void check() const {
            if (state_.stopping()) {
                throw Stopped();
            }
        }

      private:
        struct Waiting {
            std::shared_ptr<PageJob> job;  // or none, for a message
            std::string message;
            bool failure = false;
        };

        void streamOn(std::string_view bytes) {
            if (streamingDecoder_) {
                streamingDecoder_->write(bytes);
            } else {
                streaming_->feed(bytes);
            }
        }

        // The bytes of pages handed to other threads and not yet scanned, all archives together:
        // a few megabytes a job, and room for the biggest handed page.
        std::size_t budget() const {
            constexpr std::size_t kQueuedBytesPerJob = std::size_t{2} << 20;
            return std::max(
                kHandedPageBytes,
                static_cast<std::size_t>(std::max(1U, state_.options.jobs)) * kQueuedBytesPerJob);
        }

        void noteInOrder(std::string words, bool failure) {
            waiting_.push_back({nullptr, std::move(words), failure});
            handOver(false);
        }

        // Gives the spool what is done at the head, in order; with all, or while too many pages
        // are held by all the archives together (the jobs' number of them: so the memory of pages
        // held grows with the jobs, not with the archives read at once), waits for the head, or
        // scans it here if no thread has taken it yet.
        void handOver(bool all) {
            const auto most = static_cast<std::size_t>(std::max(1U, state_.options.jobs));
            while (!waiting_.empty()) {
                Waiting& head = waiting_.front();
                if (head.job) {
                    const bool mustWait = all || state_.pagesHeld > most;
                    {
                        std::unique_lock lock(head.job->mutex);
                        if (!head.job->done && !mustWait) {
                            return;
                        }
                    }
                    state_.runPage(*head.job);
                    std::unique_lock lock(head.job->mutex);
                    head.job->finished.wait(lock, [&] { return head.job->done; });
                    for (std::string& note : head.job->notes) {
                        ++state_.progress.failures;
                        spool_.addMessage(input_.name, note, true);
                    }
                    if (!head.job->failure.empty()) {
                        ++state_.progress.failures;
                        spool_.addMessage(input_.name,
                                          head.job->origin.name + ": " + head.job->failure, true);
                    } else {
                        spool_.addOutput(std::move(head.job->output));
                    }
                    --state_.pagesHeld;
                } else {
                    spool_.addMessage(input_.name, std::move(head.message), head.failure);
                }
                waiting_.pop_front();
            }
        }

        State& state_;
        const HarvestInput& input_;
        OutputSpool& spool_;
        std::shared_ptr<PageJob> job_;
        std::optional<PageScan> streaming_;
        std::optional<PageContentDecoder> streamingDecoder_;
        std::deque<Waiting> waiting_;
    };

    void readArchive(int fd, const std::string& head, const HarvestInput& input,
                     OutputSpool& spool) {
        ArchivePages archivePages(*this, input, spool);
        // Bodies come still content-encoded: the thread that scans a page decodes it, and the
        // thread reading the archive only inflates the archive's own members.
        ArchiveReader reader(archivePages, true);
        reader.feed(head);
        if (head.size() >= kEncodingDetectionBytes) {
            for (std::string_view block = readBlock(fd); !block.empty(); block = readBlock(fd)) {
                reader.feed(block);
            }
        }
        reader.finish();
        archivePages.finish();
    }

    std::vector<HarvestInput> inputs;
    BatchOptions options;
    BatchMessage message;
    BatchProgress& progress;
    const StopFlag& stop;

    std::vector<std::unique_ptr<OutputSpool>> spools;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::shared_ptr<PageJob>> pages;
    std::size_t nextInput = 0;
    bool ending = false;
    std::size_t idle = 0;  // threads waiting for work
    std::atomic<std::size_t> queuedBytes = 0;
    // Pages of archives found and not yet given to their spools, all archives together.
    std::atomic<std::size_t> pagesHeld = 0;
    std::vector<std::thread> workers;

    std::size_t writing = 0;
    bool headerGiven = false;
};

BatchRun::BatchRun(std::vector<HarvestInput> inputs, BatchOptions options, BatchMessage message,
                   BatchProgress& progress, const StopFlag& stop)
    : state_(std::make_unique<State>(std::move(inputs), options, std::move(message), progress,
                                     stop)) {}

BatchRun::~BatchRun() = default;

std::string BatchRun::next() {
    State& state = *state_;
    if (state.stop) {
        throw CommandCancelled();
    }
    if (!state.headerGiven) {
        state.headerGiven = true;
        if (std::string header = outputHeader(state.options.output); !header.empty()) {
            return header;
        }
    }
    while (state.writing < state.spools.size()) {
        std::optional<OutputSpool::Entry> entry = state.spools[state.writing]->next(state.stop);
        if (state.stop) {
            throw CommandCancelled();
        }
        if (!entry) {
            state.spools[state.writing].reset();  // its memory and its file go
            ++state.writing;
            continue;
        }
        if (entry->message) {
            state.message({std::move(entry->input), std::move(entry->bytes), entry->failure});
            continue;
        }
        return std::move(entry->bytes);
    }
    return {};
}

bool fileLooksLikeArchive(const std::string& path) {
    const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd.isOpen()) {
        return false;
    }
    std::string head(kEncodingDetectionBytes, '\0');
    std::size_t got = 0;
    while (got < head.size()) {
        const ssize_t read = ::read(fd.get(), head.data() + got, head.size() - got);
        if (read < 0 && errno == EINTR) {
            continue;
        }
        if (read <= 0) {
            break;
        }
        got += static_cast<std::size_t>(read);
    }
    head.resize(got);
    return warcCompressionOf(head).has_value();
}

}  // namespace quorvel
