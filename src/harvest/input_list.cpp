// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "input_list.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <set>
#include <utility>

namespace quorvel {
namespace {

bool endsWithIgnoringCase(std::string_view name, std::string_view lowerEnd) {
    if (name.size() < lowerEnd.size()) {
        return false;
    }
    const std::string_view end = name.substr(name.size() - lowerEnd.size());
    return std::equal(end.begin(), end.end(), lowerEnd.begin(), [](char a, char b) {
        return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
    });
}

// Whether a pattern matches: one with a slash the path in the folder, others the name.
bool matches(const std::string& pattern, const std::string& relative, const std::string& name) {
    return pattern.find('/') != std::string::npos
               ? ::fnmatch(pattern.c_str(), relative.c_str(), FNM_PATHNAME) == 0
               : ::fnmatch(pattern.c_str(), name.c_str(), 0) == 0;
}

// Whether the rules take a folder's file by its name: yes, no, or (no patterns, and not named
// as a page) only if it is an archive by its content.
enum class Taken { Yes, No, IfArchive };

// The last pattern that matches decides; with only patterns that leave out, what none of them
// leaves out is chosen as without patterns.
Taken takenByName(const std::string& relative, const std::string& name, const InputRules& rules) {
    if (rules.globs.empty()) {
        return namedAsPage(name) ? Taken::Yes : Taken::IfArchive;
    }
    std::optional<bool> decided;
    bool anyTaking = false;
    for (const std::string& glob : rules.globs) {
        const bool leavesOut = glob.starts_with('!');
        anyTaking = anyTaking || !leavesOut;
        if (matches(leavesOut ? glob.substr(1) : glob, relative, name)) {
            decided = !leavesOut;
        }
    }
    if (!anyTaking) {
        return decided ? Taken::No : takenByName(relative, name, InputRules{});
    }
    return decided.value_or(false) ? Taken::Yes : Taken::No;
}

struct FolderId {
    dev_t device;
    ino_t inode;
    bool operator<(const FolderId& other) const {
        return device != other.device ? device < other.device : inode < other.inode;
    }
};

class FolderWalk {
  public:
    FolderWalk(const InputRules& rules, const LooksLikeArchive& archive,
               const InputProblem& problem, std::vector<HarvestInput>& inputs)
        : rules_(rules), archive_(archive), problem_(problem), inputs_(inputs) {}

    void walk(const std::string& folder, const std::string& relative, const struct stat& info) {
        const FolderId id{info.st_dev, info.st_ino};
        if (!onTheWay_.insert(id).second) {
            // Told, but no failure: the walk leaves a loop as it promises to.
            problem_(folder, "a link leads back into a folder on the way to it: not walked again",
                     false);
            return;
        }
        DIR* directory = ::opendir(folder.c_str());
        if (directory == nullptr) {
            problem_(folder, std::strerror(errno), true);
            onTheWay_.erase(id);
            return;
        }
        std::vector<std::string> names;
        errno = 0;
        while (const dirent* entry = ::readdir(directory)) {
            const std::string_view name = entry->d_name;
            if (name != "." && name != "..") {
                names.emplace_back(name);
            }
        }
        ::closedir(directory);
        std::sort(names.begin(), names.end());
        // The root's entries are joined to it without a second slash.
        const std::string prefix = folder.ends_with('/') ? folder : folder + '/';
        for (const std::string& name : names) {
            std::string path = prefix;
            path += name;
            std::string inFolder = relative;
            if (!inFolder.empty()) {
                inFolder += '/';
            }
            inFolder += name;
            visit(path, inFolder, name);
        }
        onTheWay_.erase(id);
    }

  private:
    void visit(const std::string& path, const std::string& relative, const std::string& name) {
        struct stat own {};
        if (::lstat(path.c_str(), &own) != 0) {
            problem_(path, std::strerror(errno), true);
            return;
        }
        struct stat info = own;
        if (S_ISLNK(own.st_mode) && ::stat(path.c_str(), &info) != 0) {
            problem_(path,
                     std::string("a link to nothing that can be read: ") + std::strerror(errno),
                     true);
            return;
        }
        if (S_ISDIR(info.st_mode)) {
            if (!S_ISLNK(own.st_mode) || rules_.followFolderLinks) {
                walk(path, relative, info);
            }
            return;
        }
        if (!S_ISREG(info.st_mode)) {
            return;  // a FIFO, a device or a socket in a folder is no saved page
        }
        const Taken taken = takenByName(relative, name, rules_);
        if (taken == Taken::Yes || (taken == Taken::IfArchive && archive_ && archive_(path))) {
            inputs_.push_back({path, false, static_cast<std::uint64_t>(info.st_size)});
        }
    }

    const InputRules& rules_;
    const LooksLikeArchive& archive_;
    const InputProblem& problem_;
    std::vector<HarvestInput>& inputs_;
    std::set<FolderId> onTheWay_;
};

}  // namespace

bool namedAsPage(std::string_view name) {
    return endsWithIgnoringCase(name, ".html") || endsWithIgnoringCase(name, ".htm") ||
           endsWithIgnoringCase(name, ".xhtml") || endsWithIgnoringCase(name, ".shtml");
}

std::vector<HarvestInput> expandInputs(const std::vector<std::string>& arguments,
                                       const InputRules& rules, const LooksLikeArchive& archive,
                                       const InputProblem& problem) {
    std::vector<HarvestInput> inputs;
    FolderWalk walk(rules, archive, problem, inputs);
    for (const std::string& argument : arguments) {
        if (argument == "-") {
            inputs.push_back({"-", true, 0});
            continue;
        }
        struct stat info {};
        if (::stat(argument.c_str(), &info) != 0) {
            problem(argument, std::strerror(errno), true);
            continue;
        }
        if (S_ISDIR(info.st_mode)) {
            // A folder named with a slash at its end is joined without a second one.
            std::string folder = argument;
            while (folder.size() > 1 && folder.ends_with('/')) {
                folder.pop_back();
            }
            walk.walk(folder, "", info);
        } else {
            // A file named is taken, whatever its name: a FIFO or a device too.
            inputs.push_back(
                {argument, false,
                 S_ISREG(info.st_mode) ? static_cast<std::uint64_t>(info.st_size) : 0});
        }
    }
    return inputs;
}

std::vector<std::string> inputListEntries(std::string_view list, bool nulSeparated) {
    std::vector<std::string> entries;
    const char end = nulSeparated ? '\0' : '\n';
    std::size_t from = 0;
    while (from < list.size()) {
        std::size_t to = list.find(end, from);
        if (to == std::string_view::npos) {
            to = list.size();
        }
        std::string_view entry = list.substr(from, to - from);
        if (!nulSeparated && entry.ends_with('\r')) {
            entry.remove_suffix(1);
        }
        if (!entry.empty()) {
            entries.emplace_back(entry);
        }
        from = to + 1;
    }
    return entries;
}

}  // namespace quorvel
