// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The archive reader's speed on a generated .warc.gz against the gzip tools' on the same file:
//   quorvel_archive_bench [megabytes of .warc.gz, 1000]
// The archive is made the way crawlers write them, one gzip member a record: a warcinfo, then
// request, response and metadata records, the responses HTML pages of 5 to 300 KB with many
// anchors, some of them chunked and some gzip-encoded. The same seed makes the same file. The
// reader, `igzip -d -c` and `gzip -dc` each read it three times from the page cache; the best
// time of each counts.

#include <fcntl.h>
#include <isa-l/igzip_lib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "archive_reader.h"
#include "temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;

// Compresses bytes in a single isal_deflate call into one complete stream, by default a gzip
// member of its own. The input must be under 4 GiB, as the stream's counts are 32-bit; the records
// made here stay under a megabyte.
std::string gzipped(std::string_view bytes, std::uint16_t wrapper = IGZIP_GZIP) {
    isal_zstream stream{};
    isal_deflate_init(&stream);
    // Level 3, ISA-L's best: about what zlib's default makes of HTML.
    std::vector<std::uint8_t> levelBuffer(ISAL_DEF_LVL3_DEFAULT);
    // These fields are set after isal_deflate_init, which would reset them. Level 3 works in
    // memory the caller supplies, so levelBuffer has to outlive the isal_deflate call.
    stream.level = 3;
    stream.level_buf = levelBuffer.data();
    stream.level_buf_size = static_cast<std::uint32_t>(levelBuffer.size());
    stream.gzip_flag = wrapper;
    stream.end_of_stream = 1;
    // Half as much again leaves room for data that does not compress, and the fixed 1024 bytes for
    // the gzip header and trailer around very short records.
    std::string out(bytes.size() + bytes.size() / 2 + 1024, '\0');
    stream.next_in = reinterpret_cast<std::uint8_t*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<std::uint32_t>(bytes.size());
    stream.next_out = reinterpret_cast<std::uint8_t*>(out.data());
    stream.avail_out = static_cast<std::uint32_t>(out.size());
    // COMP_OK alone is not enough: isal_deflate also returns it when the output buffer fills up
    // early. Only ZSTATE_END says that the trailer has been written.
    if (isal_deflate(&stream) != COMP_OK || stream.internal_state.state != ZSTATE_END) {
        throw std::runtime_error("isal_deflate failed");
    }
    out.resize(stream.total_out);
    return out;
}

// Encodes body in HTTP's chunked form. With a chunkSize of 8192, a body of 20000 bytes becomes
// chunks of 8192, 8192 and 3616 bytes, headed 2000, 2000 and e20 in hexadecimal; an empty body
// gives just the closing zero chunk. chunkSize must be above 0, or the loop would not advance.
std::string chunked(std::string_view body, std::size_t chunkSize) {
    std::string out;
    char size[32];
    while (!body.empty()) {
        const std::string_view chunk = body.substr(0, chunkSize);
        body.remove_prefix(chunk.size());
        std::snprintf(size, sizeof size, "%zx\r\n", chunk.size());
        out += size;
        out += chunk;
        out += "\r\n";
    }
    return out + "0\r\n\r\n";
}

// Content-Length counts content alone, neither the headers nor the two line breaks that close the
// record, so content must be complete before it comes here.
std::string record(const std::string& type, const std::string& uri, const std::string& id,
                   const std::string& contentType, std::string_view content) {
    std::string out = "WARC/1.0\r\nWARC-Type: " + type + "\r\nWARC-Target-URI: " + uri +
                      "\r\nWARC-Date: 2026-01-02T03:04:05Z\r\nWARC-Record-ID: <urn:uuid:" + id +
                      ">\r\nContent-Type: " + contentType +
                      "\r\nContent-Length: " + std::to_string(content.size()) + "\r\n\r\n";
    out += content;
    out += "\r\n\r\n";
    return out;
}

// A page of HTML as crawls find them: markup, text and anchors, about as compressible as real
// pages (gzip makes them 4 to 5 times smaller).
std::string htmlPage(std::mt19937_64& random, std::size_t size) {
    static const char* const tags[] = {"p", "div", "span", "li", "td", "h2", "em"};
    // Words of a vocabulary, the common ones far more often, as in a language.
    static const std::vector<std::string> vocabulary = [] {
        // The vocabulary has an engine of its own and is built once, on the first call, so it
        // takes no draws from the caller's random. Its words have 2 to 10 letters.
        std::mt19937_64 letters(7);
        std::vector<std::string> words;
        for (int i = 0; i < 4000; ++i) {
            std::string word;
            for (std::uint64_t n = 2 + letters() % 9; n > 0; --n) {
                word.push_back(static_cast<char>('a' + letters() % 26));
            }
            words.push_back(word);
        }
        return words;
    }();
    const auto word = [&](std::string& out) {
        const std::uint64_t pick = random() % 4000;
        // Squaring pushes the picks towards the front: a pick of 2000 gives word 1000, so half the
        // picks land in the first quarter, and the 64 picks from 0 to 63 all give word 0. The
        // largest, 3999, gives 3998, inside the vocabulary.
        out += vocabulary[pick * pick / 4000];
    };
    std::string page =
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
        "<title>";
    word(page);
    page += "</title>\n<link rel=\"stylesheet\" href=\"/static/site.css\"></head>\n<body>\n";
    // The size is tested only between elements, so a page runs past it by up to one element and
    // the closing tags.
    while (page.size() < size) {
        const char* const tag = tags[random() % 7];
        page += "<";
        page += tag;
        page += " class=\"c" + std::to_string(random() % 40) + "\">";
        const std::uint64_t words = 4 + random() % 30;
        for (std::uint64_t i = 0; i < words; ++i) {
            if (random() % 6 == 0) {
                page += "<a href=\"https://";
                word(page);
                page += ".example.org/";
                word(page);
                page += "/" + std::to_string(random() % 1000000) + ".html\">";
                word(page);
                page += "</a>";
            } else {
                word(page);
            }
            page += ' ';
        }
        page += "</";
        page += tag;
        page += ">\n";
    }
    return page + "</body></html>\n";
}

// Writes the archive; returns the bytes of the pages in it, as the reader should give them.
std::uint64_t writeArchive(const std::string& path, std::uint64_t targetBytes) {
    // The standard fixes this engine's sequence, and the draws are reduced with % instead of a
    // library distribution. All draws share the one sequence, so adding or moving one changes
    // everything generated after it.
    std::mt19937_64 random(20260102);
    std::vector<std::string> pool;
    for (int i = 0; i < 64; ++i) {
        const std::size_t size = 5000 + static_cast<std::size_t>(random() % 295000);
        pool.push_back(htmlPage(random, size));
    }
    std::ofstream out(path, std::ios::binary);
    std::uint64_t written = 0;
    std::uint64_t pageBytes = 0;
    // Counts compressed bytes, since the target is the size of the .warc.gz and not that of the
    // pages.
    const auto put = [&](const std::string& member) {
        out.write(member.data(), static_cast<std::streamsize>(member.size()));
        written += member.size();
    };
    put(gzipped(record("warcinfo", "", "0", "application/warc-fields",
                       "software: quorvel_archive_bench\r\nformat: WARC File Format 1.0\r\n")));
    // The target is tested before each group of request, response and metadata, so the last group
    // is always whole and the file may end a little over.
    for (std::uint64_t n = 1; written < targetBytes; ++n) {
        const std::string uri = "http://example.org/" + std::to_string(n) + ".html";
        const std::string id = std::to_string(n);
        put(gzipped(record("request", uri, id + "-q", "application/http; msgtype=request",
                           "GET /" + std::to_string(n) +
                               ".html HTTP/1.1\r\nHost: "
                               "example.org\r\nUser-Agent: bench\r\n\r\n")));
        // Each page its own: the pool's page behind a comment that names it.
        const std::string page =
            "<!-- " + uri + " -->\n" + pool[static_cast<std::size_t>(random() % pool.size())];
        // Of ten kinds, 0 and 1 are chunked, 2 and 3 gzip-encoded and the other six plain with a
        // Content-Length.
        const std::uint64_t kind = random() % 10;
        std::string http = "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n";
        if (kind < 2) {
            http += "Transfer-Encoding: chunked\r\n\r\n" + chunked(page, 8192);
        } else if (kind < 4) {
            // Such a page is compressed twice, here as the HTTP body and again with its whole
            // record.
            http += "Content-Encoding: gzip\r\n\r\n" + gzipped(page);
        } else {
            http += "Content-Length: " + std::to_string(page.size()) + "\r\n\r\n" + page;
        }
        // Adds the page before chunking or compression, so main's comparison holds only if the
        // reader undoes both.
        pageBytes += page.size();
        put(gzipped(record("response", uri, id, "application/http; msgtype=response", http)));
        put(gzipped(record("metadata", uri, id + "-m", "application/warc-fields",
                           "via: http://example.org/\r\nfetchTimeMs: 42\r\n")));
    }
    return pageBytes;
}

// Keeps totals and no page data, so the timed runs measure the reader with next to no work in the
// sink.
class CountingSink : public quorvel::ArchiveSink {
  public:
    void pageBegins(const quorvel::PageInfo&) override { ++pages; }
    void pageBytes(std::string_view piece) override { bytes += piece.size(); }
    void pageEnds() override {}
    void problem(const quorvel::ArchiveProblem& problem) override {
        std::fprintf(stderr, "problem at %llu: %s\n",
                     static_cast<unsigned long long>(problem.offset), problem.message.c_str());
        ++problems;
    }
    std::uint64_t pages = 0;
    std::uint64_t bytes = 0;
    std::uint64_t problems = 0;
};

// Runs the work three times and keeps the shortest time, the one least disturbed by other
// activity. The work must be repeatable, and what it leaves behind is the last run's.
double bestSeconds(const std::function<void()>& run) {
    double best = 1e30;
    for (int i = 0; i < 3; ++i) {
        const Clock::time_point start = Clock::now();
        run();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

// The time measured around this includes starting the shell and the tool. A tool that is not
// installed also gives a non-zero status, and the exception, caught nowhere here, ends the
// benchmark.
void runTool(const std::string& command) {
    if (std::system(command.c_str()) != 0) {
        throw std::runtime_error("failed: " + command);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const double megabytes = argc > 1 ? std::atof(argv[1]) : 1000.0;
    quorvel::testing::TempDir folder;
    const std::string path = folder.file("bench.warc.gz");
    std::printf("writing %.0f MB of .warc.gz...\n", megabytes);
    const std::uint64_t expectedBytes =
        writeArchive(path, static_cast<std::uint64_t>(megabytes * 1e6));
    const int file = open(path.c_str(), O_RDONLY);
    // Seeking to the end gives the file's size but leaves the offset there, so each run below has
    // to rewind first.
    const double fileMegabytes = static_cast<double>(lseek(file, 0, SEEK_END)) / 1e6;

    CountingSink sink;
    std::vector<char> buffer(4 * 1024 * 1024);
    const double reader = bestSeconds([&] {
        // Starting from zero each time leaves the totals of the last run alone, to be compared
        // with one archive's worth of pages.
        sink = CountingSink();
        quorvel::ArchiveReader archive(sink);
        lseek(file, 0, SEEK_SET);
        for (;;) {
            const ssize_t got = read(file, buffer.data(), buffer.size());
            if (got <= 0) {
                break;
            }
            // Pieces are cut every 4 MiB at most, wherever that falls in a gzip member or record,
            // so the reader has to carry its state from one feed to the next.
            archive.feed(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
        }
        archive.finish();
    });
    close(file);
    // Checked before the tools run, so no speeds are printed for a reader that lost or added bytes
    // or reported a problem.
    if (sink.bytes != expectedBytes || sink.problems != 0) {
        std::fprintf(stderr, "the reader gave %llu page bytes, not %llu\n",
                     static_cast<unsigned long long>(sink.bytes),
                     static_cast<unsigned long long>(expectedBytes));
        return 1;
    }
    const double igzip = bestSeconds([&] { runTool("igzip -d -c '" + path + "' > /dev/null"); });
    const double gzip = bestSeconds([&] { runTool("gzip -dc '" + path + "' > /dev/null"); });

    std::printf("archive: %.1f MB compressed, %llu pages, %.1f MB of pages\n", fileMegabytes,
                static_cast<unsigned long long>(sink.pages), static_cast<double>(sink.bytes) / 1e6);
    std::printf("%-12s %8s %12s %10s\n", "", "seconds", "MB/s (file)", "vs igzip");
    // Speeds are in compressed megabytes for all three, which makes the rows comparable. The last
    // column is relative speed: if igzip takes 2 s, a row of 4 s shows 0.50.
    const auto line = [&](const char* name, double seconds) {
        std::printf("%-12s %8.3f %12.1f %10.2f\n", name, seconds, fileMegabytes / seconds,
                    igzip / seconds);
    };
    line("reader", reader);
    line("igzip -d -c", igzip);
    line("gzip -dc", gzip);
    // Speed is the inverse of time, hence gzip's seconds on top: 6 s against the reader's 2 s
    // prints 3.00.
    std::printf("reader / gzip -dc speed: %.2f\n", gzip / reader);
    return 0;
}
