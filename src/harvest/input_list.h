// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

// One input of a batch: a page or an archive, told apart by its content when it is read.
struct HarvestInput {
    std::string name;            // as reached: the argument, joined with the path in a folder
    bool standardInput = false;  // "-"
    std::uint64_t size = 0;      // its bytes when listed (0 for standard input)
};

struct InputRules {
    // The names a folder's files are taken by (fnmatch patterns, a leading "!" leaving out what
    // matches); none: pages by their extension (.html, .htm, .xhtml, .shtml in any letter case)
    // and web archives by their content.
    std::vector<std::string> globs;
    // Whether links to folders are followed (never round a loop); links to files always are.
    bool followFolderLinks = false;
};

// What is told of an input on the way: a failure (it cannot be read), or only a note.
using InputProblem =
    std::function<void(const std::string& name, const std::string& problem, bool failure)>;

// Whether the first bytes of a file are those of a web archive, as a folder's walk asks of a
// file not named as a page.
using LooksLikeArchive = std::function<bool(const std::string& path)>;

// The arguments as the inputs they name, in order: a file as it is, a folder walked in a fixed
// order (its entries sorted by the bytes of their names, depth first). What cannot be read or
// walked is told to problem and left out.
std::vector<HarvestInput> expandInputs(const std::vector<std::string>& arguments,
                                       const InputRules& rules, const LooksLikeArchive& archive,
                                       const InputProblem& problem);

// Input paths from a list, one a line (a line ends at LF, a CR before it dropped) or, with
// nulSeparated, one a NUL-ended name, as find -print0 gives them; empty ones left out.
std::vector<std::string> inputListEntries(std::string_view list, bool nulSeparated);

// Whether a folder's file is taken as a page by its name.
bool namedAsPage(std::string_view name);

}  // namespace quorvel
