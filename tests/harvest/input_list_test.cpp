// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "input_list.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;
using testing::CurrentDirectory;
using testing::TempDir;

std::vector<std::string> namesOf(const std::vector<HarvestInput>& inputs) {
    std::vector<std::string> names;
    names.reserve(inputs.size());
    for (const HarvestInput& input : inputs) {
        names.push_back(input.name);
    }
    return names;
}

struct Listed {
    std::vector<std::string> names;
    std::vector<std::string> problems;
};

Listed listed(const std::vector<std::string>& arguments, const InputRules& rules = {}) {
    Listed result;
    const auto archive = [](const std::string& path) { return path.ends_with(".warc-like"); };
    result.names = namesOf(expandInputs(
        arguments, rules, archive,
        [&](const std::string& name, const std::string& problem, bool failure) {
            result.problems.push_back((failure ? "failure: " : "note: ") + name + ": " + problem);
        }));
    return result;
}

// A folder is walked depth first, its entries in the order of their names' bytes (upper case
// before lower, a name past ASCII last), taking pages by their extension in any letter case and
// archives by their content; a file named on the command line is taken whatever its name.
TEST(ExpandInputs, aFolderIsWalkedInTheOrderOfItsNamesBytes) {
    const TempDir dir;
    const CurrentDirectory inside(dir.path());
    fs::create_directories("site/b/deeper");
    for (const char* name :
         {"site/b.html", "site/a.HTM", "site/B.xhtml", "site/b/x.shtml", "site/b/deeper/z.html",
          "site/\xC3\xA9t\xC3\xA9.html", "site/\xFF-not-utf8.html", "site/style.css",
          "site/dump.warc-like", "site/page.html.orig", "notes.txt"}) {
        testing::writeBytes(name, "x");
    }
    const Listed result = listed({"site/", "notes.txt", "-"});
    EXPECT_EQ(result.names,
              (std::vector<std::string>{"site/B.xhtml", "site/a.HTM", "site/b/deeper/z.html",
                                        "site/b/x.shtml", "site/b.html", "site/dump.warc-like",
                                        "site/\xC3\xA9t\xC3\xA9.html", "site/\xFF-not-utf8.html",
                                        "notes.txt", "-"}));
    EXPECT_TRUE(result.problems.empty());
}

// Patterns choose other names: a name's pattern, a path's (with a slash), and "!" to leave out.
TEST(ExpandInputs, patternsChooseTheFilesOfAFolder) {
    const TempDir dir;
    const CurrentDirectory inside(dir.path());
    fs::create_directories("site/keep");
    for (const char* name : {"site/a.php", "site/b.html", "site/keep/c.php", "site/c.asp"}) {
        testing::writeBytes(name, "x");
    }
    EXPECT_EQ(listed({"site"}, {{"*.php"}}).names,
              (std::vector<std::string>{"site/a.php", "site/keep/c.php"}));
    EXPECT_EQ(listed({"site"}, {{"keep/*"}}).names, std::vector<std::string>{"site/keep/c.php"});
    EXPECT_EQ(listed({"site"}, {{"*", "!*.php"}}).names,
              (std::vector<std::string>{"site/b.html", "site/c.asp"}));
    EXPECT_EQ(listed({"site"}, {{"!b.*"}}).names, std::vector<std::string>{});
    // Only leaving out, by a path's pattern: the rest is chosen as without patterns.
    testing::writeBytes("site/keep/d.html", "x");
    testing::writeBytes("site/e.html", "x");
    EXPECT_EQ(listed({"site"}, {{"!keep/*"}}).names,
              (std::vector<std::string>{"site/b.html", "site/e.html"}));
}

// Links to files are followed; links to folders only when asked, and never round a loop; what
// cannot be read is told and the rest listed.
TEST(ExpandInputs, linksAreFollowedAsAskedAndNeverRoundALoop) {
    const TempDir dir;
    const CurrentDirectory inside(dir.path());
    fs::create_directories("site/sub");
    fs::create_directories("elsewhere");
    testing::writeBytes("site/sub/page.html", "x");
    testing::writeBytes("elsewhere/far.html", "x");
    fs::create_symlink("../elsewhere/far.html", "site/link.html");
    fs::create_directory_symlink("../elsewhere", "site/away");
    fs::create_directory_symlink("..", "site/sub/loop");
    fs::create_symlink("missing.html", "site/dangling.html");

    const Listed plain = listed({"site", "missing-input.html"});
    EXPECT_EQ(plain.names, (std::vector<std::string>{"site/link.html", "site/sub/page.html"}));
    EXPECT_EQ(plain.problems.size(), 2u);  // the dangling link, and the missing input

    const Listed following = listed({"site"}, {{}, true});
    EXPECT_EQ(following.names, (std::vector<std::string>{"site/away/far.html", "site/link.html",
                                                         "site/sub/page.html"}));
    ASSERT_EQ(following.problems.size(), 2u);
    EXPECT_EQ(following.problems[0].rfind("failure: site/dangling.html: a link to nothing", 0), 0u)
        << following.problems[0];
    EXPECT_EQ(following.problems[1].rfind("note: site/sub/loop: a link leads back", 0), 0u)
        << following.problems[1];
}

TEST(InputListEntries, takesLinesOrNulEndedNames) {
    EXPECT_EQ(inputListEntries("a.html\nb c.html\r\n\nd.html", false),
              (std::vector<std::string>{"a.html", "b c.html", "d.html"}));
    EXPECT_EQ(inputListEntries(std::string("a\nb.html\0c.html\0", 16), true),
              (std::vector<std::string>{"a\nb.html", "c.html"}));
}

}  // namespace
}  // namespace quorvel
