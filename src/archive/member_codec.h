// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

struct inflate_state;
struct ZSTD_DCtx_s;

namespace quorvel {

// One way of compressing an archive as a run of members (gzip members, zstd frames), each
// decompressed on its own.
class MemberCodec {
  public:
    struct Step {
        std::size_t consumed = 0;
        std::size_t produced = 0;
        bool memberEnds = false;
        // Bytes from before input that the codec had taken ahead and gives back at the
        // member's end: the next member's first bytes.
        std::size_t givenBack = 0;
        std::string error;  // empty when the step went well
    };

    virtual ~MemberCodec() = default;
    // The first bytes of every member, by which the next one is found after a failure.
    virtual std::string_view magic() const = 0;
    virtual std::string_view memberName() const = 0;
    virtual void beginMember() = 0;
    // Decompresses from input into output until one of them is used up or the member ends.
    virtual Step step(std::string_view input, char* output, std::size_t outputSize) = 0;

  protected:
    MemberCodec() = default;
    MemberCodec(const MemberCodec&) = default;
    MemberCodec& operator=(const MemberCodec&) = default;
    MemberCodec(MemberCodec&&) = default;
    MemberCodec& operator=(MemberCodec&&) = default;
};

// gzip members, by ISA-L's inflate.
class GzipCodec : public MemberCodec {
  public:
    GzipCodec();
    ~GzipCodec() override;
    GzipCodec(const GzipCodec&) = delete;
    GzipCodec& operator=(const GzipCodec&) = delete;
    GzipCodec(GzipCodec&&) = delete;
    GzipCodec& operator=(GzipCodec&&) = delete;

    std::string_view magic() const override { return {"\x1f\x8b\x08", 3}; }
    std::string_view memberName() const override { return "gzip member"; }
    void beginMember() override;
    Step step(std::string_view input, char* output, std::size_t outputSize) override;

  private:
    std::unique_ptr<inflate_state> state_;
};

// zstd frames, with the dictionary a WARC's first (skippable) frame may hold.
class ZstdCodec : public MemberCodec {
  public:
    ZstdCodec();
    ~ZstdCodec() override;
    ZstdCodec(const ZstdCodec&) = delete;
    ZstdCodec& operator=(const ZstdCodec&) = delete;
    ZstdCodec(ZstdCodec&&) = delete;
    ZstdCodec& operator=(ZstdCodec&&) = delete;

    // The dictionary frame's content, zstd-compressed or not; an empty string if it is fine.
    std::string useDictionary(std::string_view content);

    std::string_view magic() const override { return {"\x28\xb5\x2f\xfd", 4}; }
    std::string_view memberName() const override { return "zstd frame"; }
    void beginMember() override;
    Step step(std::string_view input, char* output, std::size_t outputSize) override;

  private:
    ZSTD_DCtx_s* context_;
};

// The magic of the skippable frame that holds a WARC's zstd dictionary, as its bytes come.
inline constexpr std::string_view zstdDictionaryMagic("\x5d\x2a\x4d\x18", 4);
// Dictionaries are a few hundred kilobytes; a frame that says more is not one.
inline constexpr std::size_t zstdDictionaryLimit = 64 * std::size_t{1024} * 1024;

}  // namespace quorvel
