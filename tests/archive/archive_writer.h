// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::testing {

// One WARC record, written as its writer would: the fields in this order, then Content-Length
// (the content's true length plus lengthError) and the content, then CR LF CR LF.
struct RecordToWrite {
    std::string type = "response";
    std::string targetUri = "http://example.com/";
    std::string content;
    std::string version = "1.1";
    std::string recordId = "<urn:uuid:00000000-0000-0000-0000-000000000001>";
    std::string contentType = "application/http; msgtype=response";
    std::vector<std::string> extraFields;  // whole lines, "Name: value"
    long long lengthError = 0;
};
std::string warcRecord(const RecordToWrite& entry);

// An HTTP response: the status line, the fields, a blank line, the body.
std::string httpResponse(std::string_view body,
                         const std::vector<std::string>& fields = {"Content-Type: text/html"});
// The body in chunks of chunkSize bytes, with its last chunk.
std::string chunked(std::string_view body, std::size_t chunkSize);

std::string gzipped(std::string_view bytes);
// A gzip member of exactly size bytes, made so by an extra field in its header (size must leave
// room for the deflated bytes).
std::string gzippedToSize(std::string_view bytes, std::size_t size);
std::string zlibWrapped(std::string_view bytes);
std::string rawDeflated(std::string_view bytes);
std::string brotliCompressed(std::string_view bytes);
// A zstd frame, with a raw-content dictionary when one is given.
std::string zstdCompressed(std::string_view bytes, std::string_view dictionary = {});
// The skippable frame of a WARC's zstd dictionary; its content zstd-compressed or not.
std::string zstdDictionaryFrame(std::string_view dictionary, bool compressContent);

// An archive of records, gzip per record or whole.
std::string gzippedEach(const std::vector<std::string>& records);
std::string joined(const std::vector<std::string>& records);

// A page of sizable HTML with many anchors, the same for the same seed.
std::string htmlPage(unsigned seed, std::size_t size);

}  // namespace quorvel::testing
