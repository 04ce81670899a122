// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A save's path walk on trees of folders, files and links made from the input (relative and
// absolute links, dangling ones, loops, long names, runs of slashes and "." parts, folders deep
// past PATH_MAX), each walk compared with where the system's own open(2) of the same path goes.
// Everything is made in a folder of the run's own, and no path can leave it: no name is "..",
// and an absolute link names a place inside it.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "save_target_check.h"

namespace {

namespace fs = std::filesystem;
using quorvel::fuzzing::InputReader;

// The run's folder, the current directory while an input runs (and only then: libFuzzer reads
// its corpus by paths relative to the directory it was started in).
const std::string& root() {
    // The name is kept where the handler that removes the folder at the end can still read it,
    // after the run's other objects are gone.
    static char name[] = "/tmp/quorvel-fuzz-save-XXXXXX";
    static const std::string folder = [] {
        QUORVEL_FUZZ_CHECK(::mkdtemp(name) != nullptr);
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(name, ignored);
        });
        return std::string(name);
    }();
    return folder;
}

// Makes the run's folder the current directory for as long as it lives.
class InRunFolder {
  public:
    InRunFolder() : started_(::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC)) {
        QUORVEL_FUZZ_CHECK(started_ >= 0 && ::chdir(root().c_str()) == 0);
    }
    InRunFolder(const InRunFolder&) = delete;
    InRunFolder& operator=(const InRunFolder&) = delete;
    ~InRunFolder() {
        QUORVEL_FUZZ_CHECK(::fchdir(started_) == 0);
        ::close(started_);
    }

  private:
    int started_;
};

constexpr std::size_t kDeepName = 200;

// A path of a few parts; a part is a short name, a name of a given length (past NAME_MAX too),
// ".", nothing (a run of slashes, but never at the start), or a chain of long folder names such as
// makeDeep makes.
std::string somePath(InputReader& input) {
    static const char* const kNames[] = {"a", "b", "c", "k0", "k1", "d1", "file.csv", "tmp"};
    std::string path;
    const std::size_t parts = input.choose(1, 8);
    for (std::size_t part = 0; part < parts; ++part) {
        if (part > 0) {
            path += '/';
        }
        switch (input.choose(0, 5)) {
            case 0:
            case 1:
                path += kNames[input.choose(0, std::size(kNames) - 1)];
                break;
            case 2:
                path += std::string(input.choose(1, 260), 'n');
                break;
            case 3:
                path += '.';
                break;
            case 4:
                if (part == 0) {
                    path += '.';  // never a path from the root: it could leave the run's folder
                }
                break;
            default:
                for (int level = static_cast<int>(input.choose(1, 24)); level > 0; --level) {
                    path += std::string(kDeepName, 'd') + (level > 1 ? "/" : "");
                }
        }
    }
    return path;
}

// Folders of kDeepName letters inside one another, made a name at a time, so deep that their
// path is past what the system takes in one go; a folder of the given name at the bottom.
void makeDeep(int levels, const std::string& last) {
    int folder = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    const std::string name(kDeepName, 'd');
    for (int level = 0; level < levels && folder >= 0; ++level) {
        ::mkdirat(folder, name.c_str(), 0700);
        const int next = ::openat(folder, name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        ::close(folder);
        folder = next;
    }
    if (folder >= 0) {
        ::mkdirat(folder, last.c_str(), 0700);
        ::close(folder);
    }
}

// The same path without its "." parts and runs of slashes but at its end, which the system
// reads as the same: a path past PATH_MAX made of them can be checked against the system too.
std::string withoutEmptyParts(const std::string& path) {
    std::string out = path.starts_with('/') ? "/" : "";
    std::size_t from = 0;
    while (from <= path.size()) {
        std::size_t slash = path.find('/', from);
        const bool last = slash == std::string::npos;
        if (last) {
            slash = path.size();
        }
        const std::string part = path.substr(from, slash - from);
        if (last || (!part.empty() && part != ".")) {
            if (!out.empty() && out.back() != '/') {
                out += '/';
            }
            out += part;
        }
        from = slash + 1;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& folder = root();
    const InRunFolder inside;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        std::error_code ignored;
        fs::remove_all(entry.path(), ignored);
    }
    InputReader input(data, size);
    for (int made = 0; made < 64 && !input.empty(); ++made) {
        const std::size_t what = input.choose(0, 4);
        if (what == 4) {
            break;  // the rest names the path to save to
        }
        const std::string path = somePath(input);
        switch (what) {
            case 0:
                ::mkdir(path.c_str(), 0700);
                break;
            case 1: {
                const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
                if (file >= 0) {
                    ::close(file);
                }
                break;
            }
            case 2: {
                const std::string text = somePath(input);
                ::symlink((input.choose(0, 1) == 1 ? folder + '/' + text : text).c_str(),
                          path.c_str());
                break;
            }
            default:
                makeDeep(static_cast<int>(input.choose(1, 24)), path);
        }
    }
    const bool absolute = input.choose(0, 1) == 1;
    const std::string path = (absolute ? folder + '/' : "") + somePath(input);
    const std::string shorter = withoutEmptyParts(path);
    const std::optional<quorvel::SaveTarget> target = quorvel::testing::saveTargetOf(path);
    std::string differs;
    if (shorter.size() < PATH_MAX) {
        differs = quorvel::testing::whereSaveAndOpenDiffer(
            target, quorvel::testing::systemOpen(AT_FDCWD, shorter));
    } else {
        // Past what the system takes in one go: its folder part first, then the rest from there.
        const std::size_t cut = shorter.rfind('/', PATH_MAX - 1);
        if (cut != std::string::npos && cut > 0 && shorter.size() - cut < PATH_MAX) {
            const quorvel::FileDescriptor head(
                ::open(shorter.substr(0, cut).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
            if (head.isOpen()) {
                differs = quorvel::testing::whereSaveAndOpenDiffer(
                    target, quorvel::testing::systemOpen(head.get(), shorter.substr(cut + 1)),
                    true);
            }
        }
    }
    if (!differs.empty()) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), differs.c_str());
    }
    QUORVEL_FUZZ_CHECK(differs.empty());
    return 0;
}
