// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "archive_writer.h"

#include <brotli/encode.h>
#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>
#include <zstd.h>

#include <cstdint>
#include <random>
#include <stdexcept>

namespace quorvel::testing {

namespace {

// Builds archives and their parts as byte strings for the tests. A body may be compressed or
// chunked, goes through httpResponse() into a record's content, is framed by warcRecord(), and the
// records are then joined plain or compressed one by one. The gzip, zlib and raw deflate variants
// share deflated(), which compresses the whole input in one call and differs only in the wrapper.
// A compressor that fails throws, so a test never goes on with half-made input.
std::string deflated(std::string_view bytes, std::uint16_t wrapper) {
    isal_zstream stream{};
    isal_deflate_init(&stream);
    // Level 1 works in a buffer the caller supplies, which has to stay alive until isal_deflate()
    // is done.
    std::vector<std::uint8_t> levelBuffer(ISAL_DEF_LVL1_DEFAULT);
    stream.level = 1;
    stream.level_buf = levelBuffer.data();
    stream.level_buf_size = static_cast<std::uint32_t>(levelBuffer.size());
    stream.gzip_flag = wrapper;
    stream.end_of_stream = 1;
    stream.flush = NO_FLUSH;
    // Half as much again plus 1024 bytes leaves room for data that does not shrink and for the
    // wrapper: 1000 bytes of input get 2524, and empty input still gets 1024.
    std::string out(bytes.size() + bytes.size() / 2 + 1024, '\0');
    stream.next_in = reinterpret_cast<std::uint8_t*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<std::uint32_t>(bytes.size());
    stream.next_out = reinterpret_cast<std::uint8_t*>(out.data());
    stream.avail_out = static_cast<std::uint32_t>(out.size());
    // COMP_OK alone does not prove the stream complete, since it is also returned when the output
    // space runs out. The end state shows that the last block and the trailer were written.
    if (isal_deflate(&stream) != COMP_OK || stream.internal_state.state != ZSTATE_END) {
        throw std::runtime_error("isal_deflate failed");
    }
    out.resize(stream.total_out);
    return out;
}

}  // namespace

std::string warcRecord(const RecordToWrite& entry) {
    std::string record = "WARC/" + entry.version + "\r\n";
    record += "WARC-Type: " + entry.type + "\r\n";
    if (!entry.targetUri.empty()) {
        record += "WARC-Target-URI: " + entry.targetUri + "\r\n";
    }
    record += "WARC-Date: 2026-01-02T03:04:05Z\r\n";
    record += "WARC-Record-ID: " + entry.recordId + "\r\n";
    if (!entry.contentType.empty()) {
        record += "Content-Type: " + entry.contentType + "\r\n";
    }
    for (const std::string& field : entry.extraFields) {
        record += field + "\r\n";
    }
    // The sum is signed because lengthError may be negative: 500 bytes of content with an error of
    // -2 are declared as 498, while all 500 are still written.
    const long long length = static_cast<long long>(entry.content.size()) + entry.lengthError;
    record += "Content-Length: " + std::to_string(length) + "\r\n\r\n";
    record += entry.content;
    record += "\r\n\r\n";
    return record;
}

// No Content-Length is written among the HTTP fields unless the caller passes one, so the body's
// extent comes from the WARC record.
std::string httpResponse(std::string_view body, const std::vector<std::string>& fields) {
    std::string response = "HTTP/1.1 200 OK\r\n";
    for (const std::string& field : fields) {
        response += field + "\r\n";
    }
    response += "\r\n";
    response += body;
    return response;
}

std::string chunked(std::string_view body, std::size_t chunkSize) {
    static const char* const digits = "0123456789abcdef";
    std::string out;
    // chunkSize must be above zero, or the body would never get shorter. substr() trims the last
    // chunk: 2500 bytes in chunks of 999 give 999, 999 and 502. An empty body yields just the
    // closing zero chunk.
    while (!body.empty()) {
        const std::string_view chunk = body.substr(0, chunkSize);
        body.remove_prefix(chunk.size());
        std::string size;
        // Hexadecimal digits come out lowest first and are put in front, so 999 becomes "3e7". A
        // chunk here is never empty, so the loop gives at least one digit.
        for (std::size_t n = chunk.size(); n > 0; n /= 16) {
            size.insert(size.begin(), digits[n % 16]);
        }
        out += size + "\r\n";
        out += chunk;
        out += "\r\n";
    }
    out += "0\r\n\r\n";
    return out;
}

std::string gzipped(std::string_view bytes) {
    return deflated(bytes, IGZIP_GZIP);
}

std::string gzippedToSize(std::string_view bytes, std::size_t size) {
    const std::string deflate = rawDeflated(bytes);
    constexpr std::size_t frame = 10 + 2 + 8;  // header, extra field's length, trailer
    // The first comparison has to come first, as it keeps the unsigned subtraction in the second
    // from wrapping. The upper bound is what the two-byte length of the extra field can hold.
    if (size < frame + deflate.size() || size - frame - deflate.size() > 0xffff) {
        throw std::runtime_error("no gzip member of that size");
    }
    // With 100 deflated bytes and a wanted size of 500, the padding is 500 - 20 - 100 = 380,
    // written low byte first as 0x7c 0x01.
    const std::size_t extra = size - frame - deflate.size();
    // The explicit length keeps the zero bytes, at which a bare literal would end.
    std::string member("\x1f\x8b\x08\x04\0\0\0\0\0\xff", 10);
    member.push_back(static_cast<char>(extra & 0xffu));
    member.push_back(static_cast<char>(extra >> 8u));
    member.append(extra, 'x');
    member += deflate;
    // The trailer holds the checksum and the size of the uncompressed bytes, not of the deflated
    // ones, each low byte first.
    const std::uint32_t crc =
        crc32_gzip_refl(0, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    for (const std::uint32_t word : {crc, static_cast<std::uint32_t>(bytes.size())}) {
        for (unsigned i = 0; i < 4; ++i) {
            member.push_back(static_cast<char>((word >> (8 * i)) & 0xffu));
        }
    }
    return member;
}

std::string zlibWrapped(std::string_view bytes) {
    return deflated(bytes, IGZIP_ZLIB);
}

std::string rawDeflated(std::string_view bytes) {
    return deflated(bytes, IGZIP_DEFLATE);
}

std::string brotliCompressed(std::string_view bytes) {
    std::string out(BrotliEncoderMaxCompressedSize(bytes.size()) + 16, '\0');
    // Goes in as the room available and comes back as the number of bytes written.
    std::size_t size = out.size();
    if (BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT,
                              bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()),
                              &size, reinterpret_cast<std::uint8_t*>(out.data())) == BROTLI_FALSE) {
        throw std::runtime_error("BrotliEncoderCompress failed");
    }
    out.resize(size);
    return out;
}

std::string zstdCompressed(std::string_view bytes, std::string_view dictionary) {
    std::string out(ZSTD_compressBound(bytes.size()), '\0');
    ZSTD_CCtx* const context = ZSTD_createCCtx();
    const std::size_t size =
        dictionary.empty()
            ? ZSTD_compressCCtx(context, out.data(), out.size(), bytes.data(), bytes.size(), 3)
            : ZSTD_compress_usingDict(context, out.data(), out.size(), bytes.data(), bytes.size(),
                                      dictionary.data(), dictionary.size(), 3);
    // The context is freed before the result is tested, so that the throw below does not leak it.
    ZSTD_freeCCtx(context);
    if (ZSTD_isError(size) != 0U) {
        throw std::runtime_error("ZSTD_compress failed");
    }
    out.resize(size);
    return out;
}

std::string zstdDictionaryFrame(std::string_view dictionary, bool compressContent) {
    const std::string content =
        compressContent ? zstdCompressed(dictionary) : std::string(dictionary);
    std::string frame("\x5d\x2a\x4d\x18", 4);
    // The size field counts the content as stored, which is the compressed size when
    // compressContent is set. A wrong count would make a reader look for the next frame in the
    // wrong place.
    for (std::size_t i = 0; i < 4; ++i) {
        frame.push_back(static_cast<char>((content.size() >> (8 * i)) & 0xffu));
    }
    return frame + content;
}

std::string gzippedEach(const std::vector<std::string>& records) {
    std::string out;
    for (const std::string& record : records) {
        // Each record becomes a gzip member of its own, so decompression can start at any record.
        out += gzipped(record);
    }
    return out;
}

std::string joined(const std::vector<std::string>& records) {
    std::string out;
    for (const std::string& record : records) {
        out += record;
    }
    return out;
}

std::string htmlPage(unsigned seed, std::size_t size) {
    std::mt19937 random(seed);
    static const char* const words[] = {"archive", "page",   "link", "harvest", "quorvel",
                                        "web",     "record", "text", "anchor",  "list"};
    std::string page = "<!DOCTYPE html>\n<html><head><title>Page " + std::to_string(seed) +
                       "</title></head>\n<body>\n";
    // The size is a lower bound: whole elements are added until it is reached, and the closing
    // tags come on top. A size of 0 gives the head and the closing tags alone.
    while (page.size() < size) {
        const auto pick = random() % 10;
        if (pick < 3) {
            page += "<a href=\"https://example.org/" + std::to_string(random() % 100000) + "/" +
                    words[random() % 10] + ".html\">" + words[random() % 10] + " " +
                    words[random() % 10] + "</a>\n";
        } else {
            page += "<p>";
            // The count is drawn once per paragraph and lies between 8 and 27 words.
            for (std::uint32_t i = 0, n = 8 + static_cast<std::uint32_t>(random() % 20); i < n;
                 ++i) {
                page += words[random() % 10];
                page += ' ';
            }
            page += "</p>\n";
        }
    }
    page += "</body></html>\n";
    return page;
}

}  // namespace quorvel::testing
