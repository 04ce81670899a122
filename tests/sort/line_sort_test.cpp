// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "line_sort.h"

#include "exceptions.h"
#include "line_list.h"
#include "stop_request.h"
#include "text_ops.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace quorvel {
namespace {

using Lines = std::vector<std::string>;

// The lines of a joined text, where every line ends with CR LF; a text that breaks the join rule
// fails the test.
Lines linesOfJoined(std::string_view joined) {
    Lines lines;
    while (!joined.empty()) {
        const std::size_t end = joined.find("\r\n");
        EXPECT_NE(end, std::string_view::npos) << "the last line has no CR LF";
        if (end == std::string_view::npos) {
            break;
        }
        lines.emplace_back(joined.substr(0, end));
        joined.remove_prefix(end + 2);
    }
    return lines;
}

Lines sorted(const std::string& text, const std::string& locale, const SortPlan& plan = {}) {
    return linesOfJoined(sortedText(text, LocaleCollator(locale), plan).text);
}

std::string joinedByLf(const Lines& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    return text;
}

// Plans that send a short list down every path of the sort: one run, many runs, several threads
// each merging a share of many runs.
const SortPlan kPlans[] = {
    {}, {1, 1 << 20}, {1, 64}, {2, 300}, {3, 1000},
};

std::string planName(const SortPlan& plan) {
    return "threads " + std::to_string(plan.threads) + ", runs of " +
           std::to_string(plan.runBytes) + " bytes";
}

TEST(LineSort, germanOrderPutsUmlautBesideItsLetter) {
    // Byte order would put "Äpfel" after "zebra".
    EXPECT_EQ(sorted("zebra\nBirne\n\xc3\x84pfel\nApfel\n", "de_DE"),
              (Lines{"Apfel", "\xc3\x84pfel", "Birne", "zebra"}));
}

TEST(LineSort, windows1252TextIsDecodedBeforeComparing) {
    EXPECT_EQ(sorted("zebra\nBirne\n\xc4pfel\nApfel\n", "de_DE"),
              (Lines{"Apfel", "\xc4pfel", "Birne", "zebra"}));
}

TEST(LineSort, letterCaseDoesNotCountInAnyLocale) {
    for (const std::string locale : {"", "de_DE", "en_US", "sv_SE", "tr_TR"}) {
        const LocaleCollator collator(locale);
        EXPECT_EQ(collator.compare(u"B", u"b"), 0) << locale;
        EXPECT_EQ(collator.compare(u"<A HREF=\"X\">", u"<a href=\"x\">"), 0) << locale;
        EXPECT_LT(collator.compare(u"a", u"B"), 0) << locale;
        // The same on UTF-8, and for a copy, as each thread of a sort has.
        const LocaleCollator copy(collator);
        for (const LocaleCollator* used : {&collator, &copy}) {
            EXPECT_EQ(used->compareUtf8("B", "b"), 0) << locale;
            EXPECT_EQ(used->compareUtf8("<A HREF=\"X\">", "<a href=\"x\">"), 0) << locale;
            EXPECT_LT(used->compareUtf8("a", "B"), 0) << locale;
        }
    }
}

TEST(LineSort, recordsDifferingInCaseSortTogether) {
    const Lines result = sorted("<a b>\r\n<A C>\r\n<A B>\r\n<a a>\r\n", "");
    ASSERT_EQ(result.size(), 4u);
    EXPECT_EQ(result[0], "<a a>");
    EXPECT_EQ(asciiUpper(result[1]), "<A B>");
    EXPECT_EQ(asciiUpper(result[2]), "<A B>");
    EXPECT_EQ(result[3], "<A C>");
}

TEST(LineSort, duplicatesStayAndShortListsAreLeftAlone) {
    EXPECT_EQ(sorted("b\na\nb\n", ""), (Lines{"a", "b", "b"}));
    EXPECT_EQ(sorted("only\n", ""), (Lines{"only"}));
    EXPECT_EQ(sorted("", ""), Lines{});
}

TEST(LineSort, localeComesFromTheEnvironment) {
    struct Case {
        const char *lcAll, *lcCollate, *lang, *expected;
    };
    const Case cases[] = {
        {"de_DE.UTF-8", "sv_SE.UTF-8", "en_US.UTF-8", "de_DE"},
        {nullptr, "sv_SE.UTF-8", "en_US.UTF-8", "sv_SE"},
        {nullptr, nullptr, "fr_FR.ISO-8859-1@euro", "fr_FR"},
        {"C", nullptr, "de_DE.UTF-8", ""},
        {"POSIX", nullptr, nullptr, ""},
        {"C.UTF-8", nullptr, nullptr, ""},
        {nullptr, nullptr, nullptr, ""},
        {"", "", "de_AT", "de_AT"},
    };
    const char* const names[] = {"LC_ALL", "LC_COLLATE", "LANG"};
    std::vector<std::optional<std::string>> saved;
    for (const char* name : names) {
        const char* value = std::getenv(name);
        saved.push_back(value ? std::optional<std::string>(value) : std::nullopt);
    }
    const auto set = [](const char* name, const char* value) {
        if (value != nullptr) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    };
    for (const Case& c : cases) {
        set("LC_ALL", c.lcAll);
        set("LC_COLLATE", c.lcCollate);
        set("LANG", c.lang);
        EXPECT_EQ(collationLocaleFromEnvironment(), c.expected);
    }
    for (std::size_t i = 0; i < saved.size(); ++i) {
        set(names[i], saved[i] ? saved[i]->c_str() : nullptr);
    }
}

// Lines that must come in this order, group after group; the lines of a group are equal in the
// order and may come in any order among themselves.
using Groups = std::vector<Lines>;

void expectGroups(const Lines& result, const Groups& groups) {
    std::size_t at = 0;
    for (const Lines& group : groups) {
        ASSERT_LE(at + group.size(), result.size()) << "lines are missing";
        Lines got(result.begin() + static_cast<std::ptrdiff_t>(at),
                  result.begin() + static_cast<std::ptrdiff_t>(at + group.size()));
        Lines wanted = group;
        std::sort(got.begin(), got.end());
        std::sort(wanted.begin(), wanted.end());
        EXPECT_EQ(got, wanted) << "the group at line " << at;
        at += group.size();
    }
    EXPECT_EQ(at, result.size()) << "lines were added";
}

// The groups' lines, last group first, so that the sort has to move every one.
std::string reversedList(const Groups& groups) {
    Lines lines;
    for (const Lines& group : groups) {
        lines.insert(lines.end(), group.begin(), group.end());
    }
    std::reverse(lines.begin(), lines.end());
    return joinedByLf(lines);
}

// ICU counts lengths in 32 bits: a longer record is an error, never a length that wrapped round
// to a short or negative one. (The text is not read before the length is checked.)
TEST(LocaleCollator, aRecordLongerThanICUCanCountIsAnErrorNotAWrappedLength) {
    const LocaleCollator collator("en_US");
    const std::string small = "abc";
    const std::size_t over = std::size_t(std::numeric_limits<int32_t>::max()) + 1;
    for (const std::size_t size : {over, std::size_t(1) << 32, (std::size_t(1) << 32) + 3}) {
        const std::string_view huge(small.data(), size);
        EXPECT_THROW(collator.compareUtf8(huge, "a"), Exception) << size;
        EXPECT_THROW(collator.compareUtf8("a", huge), Exception) << size;
        const std::u16string_view huge16(u"abc", size);
        EXPECT_THROW(collator.compare(huge16, u"a"), Exception) << size;
    }
    EXPECT_LT(collator.compareUtf8("a", "b"), 0);
}

TEST(LineSort, linesAreTakenByTheLoadRuleAndJoinedWithCrLf) {
    struct Case {
        std::string text;
        std::string joined;
    };
    const Case cases[] = {
        {"", ""},
        {std::string("\0b\na", 4), ""},
        {"only", "only\r\n"},
        {"only\n", "only\r\n"},
        {"\r\n", "\r\n"},
        {"\r", "\r\n"},
        {std::string("x\0b\na", 5), "x\r\n"},
        {"b\na", "a\r\nb\r\n"},
        {"b\r\na\r\n", "a\r\nb\r\n"},
        {"b\n\ra", "\r\na\r\nb\r\n"},  // LF CR is two breaks, with an empty line between
        {"b\r\r\na\r", "\r\na\r\nb\r\n"},
        {"b\n\n", "\r\nb\r\n"},
    };
    const LocaleCollator collator("");
    for (const Case& c : cases) {
        for (const SortPlan& plan : kPlans) {
            EXPECT_EQ(sortedText(c.text, collator, plan).text, c.joined)
                << ::testing::PrintToString(c.text) << ", " << planName(plan);
        }
    }
}

TEST(LineSort, longLinesThatDifferOnlyAtTheEndAreOrderedByTheirEnd) {
    // Far longer than any buffer or cached beginning of a line, so that only the last byte decides.
    std::string start = "<a href=\"https://example.org/";
    for (int i = 0; i < 1000; ++i) {
        start += "Kapitel-" + std::to_string(i) + "/";
    }
    const auto ending = [&start](const char* end) { return start + end; };
    struct Case {
        const char* name;
        Groups groups;
    };
    const Case cases[] = {
        {"letter", {{ending("a")}, {ending("b")}, {ending("c")}}},
        {"accent counts", {{ending("e")}, {ending("\xc3\xa9")}, {ending("f")}}},
        {"case does not", {{ending("w")}, {ending("x"), ending("X")}, {ending("y")}}},
        {"accent in Windows-1252", {{ending("e")}, {ending("\xe9")}, {ending("f")}}},
        {"case in Windows-1252", {{ending("d")}, {ending("\xe9"), ending("\xc9")}, {ending("f")}}},
        {"shorter first", {{start}, {ending("a")}}},
    };
    for (const Case& c : cases) {
        for (const SortPlan& plan : kPlans) {
            SCOPED_TRACE(std::string(c.name) + ", " + planName(plan));
            expectGroups(sorted(reversedList(c.groups), "de_DE", plan), c.groups);
        }
    }
}

// The progress told from the sorting threads is of one whole, known from the first report on, and
// rises to it, in any plan; on one thread it only goes forward.
TEST(LineSort, progressRisesToTheWholeWorkFromTheFirstReport) {
    std::string text;
    for (int i = 0; i < 20000; ++i) {
        text += "line " + std::to_string((i * 7919) % 20000) + "\n";
    }
    for (const SortPlan& plan : kPlans) {
        SCOPED_TRACE(planName(plan));
        std::mutex mutex;
        std::vector<std::pair<std::size_t, std::size_t>> told;
        sortedText(text, LocaleCollator(""), plan, [&](std::size_t done, std::size_t total) {
            const std::lock_guard lock(mutex);
            told.emplace_back(done, total);
        });
        ASSERT_GE(told.size(), 2u);
        const std::size_t whole = told.front().second;
        EXPECT_GT(whole, 0u) << "the first report does not know the work";
        EXPECT_EQ(told.front().first, 0u);
        std::size_t most = 0;
        bool wentBack = false;
        for (const auto& [done, total] : told) {
            EXPECT_EQ(total, whole);
            EXPECT_LE(done, total);
            wentBack = wentBack || done < most;
            most = std::max(most, done);
        }
        EXPECT_EQ(most, whole);
        if (plan.threads == 1) {
            EXPECT_FALSE(wentBack);
        }
    }
}

// The passes before the sorting proper (finding the lines, handing out the result's memory) take
// a good part of the time, and are counted in the progress: it goes forward through them, report
// after report, rather than standing at nothing until the runs are sorted.
TEST(LineSort, progressGoesForwardBeforeTheRunsAreSorted) {
    std::string text;
    for (std::size_t i = 0; text.size() < 24'000'000; ++i) {
        text += "a line to sort " + std::to_string((i * 7919) % 1'000'003) + "\n";
    }
    std::vector<std::size_t> doneOnThisThread;
    const auto caller = std::this_thread::get_id();
    // One thread, so that until the runs are sorted every report comes from the caller's.
    sortedText(text, LocaleCollator(""), {1, SortPlan{}.runBytes},
               [&](std::size_t done, std::size_t) {
                   if (std::this_thread::get_id() == caller) {
                       doneOnThisThread.push_back(done);
                   }
               });
    // The text is passed over several times before the sort proper, each pass told every
    // megabyte: the first reports, all from those passes, say more done nearly every time (a
    // part's end and the next one's start tell the same), and never less.
    ASSERT_GE(doneOnThisThread.size(), 48u);
    EXPECT_TRUE(std::is_sorted(doneOnThisThread.begin(), doneOnThisThread.end()));
    std::vector<std::size_t> values(doneOnThisThread.begin(), doneOnThisThread.begin() + 48);
    values.erase(std::unique(values.begin(), values.end()), values.end());
    EXPECT_GE(values.size(), 40u);
}

// A throw from progress is how a sort is stopped: it comes out of the sort, whichever thread
// threw it, and every thread stops at its next report. Reports come from the passes over the
// whole text before the runs are sorted too, so a stop is never kept waiting for those.
TEST(LineSort, aThrowFromProgressStopsTheSortOnEveryThread) {
    std::string text;
    for (std::size_t i = 0; text.size() < 24'000'000; ++i) {
        text += "a line to sort " + std::to_string((i * 7919) % 1'000'003) + "\n";
    }
    struct StopCase {
        const char* name;
        // Whether the report at which the sort is stopped is this one.
        bool (*stopAt)(std::size_t done, std::size_t total);
    };
    const StopCase cases[] = {
        // By the shares the sort gives its parts: the first twentieth is finding the lines, the
        // runs are sorted from about a tenth to about three fifths, the last three tenths are
        // the merge.
        {"while the lines are found",
         [](std::size_t done, std::size_t total) { return done > 0 && done < total / 20; }},
        {"while the runs are sorted",
         [](std::size_t done, std::size_t total) {
             return done > total / 4 && done < total * 3 / 10;
         }},
        {"while the runs are merged",
         [](std::size_t done, std::size_t total) { return done > total * 7 / 10 && done < total; }},
    };
    const SortPlan plan{4, SortPlan{}.runBytes};
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<bool> stopped = false;
        std::atomic<int> reportsAfter = 0;
        bool firstWasNothingOfTheWhole = false;
        std::atomic<bool> first = true;
        EXPECT_THROW(sortedText(text, LocaleCollator(""), plan,
                                [&](std::size_t done, std::size_t total) {
                                    if (first.exchange(false)) {
                                        firstWasNothingOfTheWhole = done == 0 && total > 0;
                                    }
                                    if (stopped) {
                                        ++reportsAfter;
                                        throw CommandCancelled();
                                    }
                                    if (c.stopAt(done, total)) {
                                        stopped = true;
                                        throw CommandCancelled();
                                    }
                                }),
                     CommandCancelled);
        EXPECT_TRUE(stopped);
        EXPECT_TRUE(firstWasNothingOfTheWhole);
        // At most one more report from each of the other threads.
        EXPECT_LE(reportsAfter, 3);
    }
}

TEST(LineSort, linesOfSixteenMegabytesAndMoreAreSortedWhole) {
    // Past the length the sort keeps for a line, which it then measures to the line's break.
    const std::string start((std::size_t{1} << 24) + 10, 'k');
    const auto ending = [&start](const char* end) { return start + end; };
    struct Case {
        const char* name;
        Groups groups;
    };
    const Case cases[] = {
        {"UTF-8", {{"a"}, {ending("b"), ending("B")}, {ending("\xc3\xa9")}, {"z"}}},
        {"Windows-1252", {{"a"}, {ending("e")}, {ending("\xe9"), ending("\xc9")}, {"z"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each long line a run of its own, the runs merged by two threads.
        expectGroups(sorted(reversedList(c.groups), "de_DE", {2, 300}), c.groups);
    }
}

TEST(LineSort, manyLinesEqualInTheOrderStayTogether) {
    std::mt19937 random(7);
    // The same line in many letter cases, each as good as any other.
    const auto inAnyCase = [&random](const std::string& line) {
        std::string varied = line;
        for (char& c : varied) {
            if (c >= 'a' && c <= 'z' && random() % 2 == 0) {
                c = static_cast<char>(c - 'a' + 'A');
            }
        }
        return varied;
    };
    const auto manyOf = [&inAnyCase](const std::string& line, int count) {
        Lines lines;
        for (int i = 0; i < count; ++i) {
            lines.push_back(inAnyCase(line));
        }
        return lines;
    };
    // "ß" is "ss" with a difference of its own: after "ss", before anything greater.
    const Groups groups = {
        manyOf("<a href=\"https://example.org/\">Strasse</a><br>", 10),
        manyOf("<a href=\"https://example.org/\">Stra\xc3\x9f"
               "e</a><br>",
               4000),
        manyOf("<a href=\"https://example.org/\">Strasze</a><br>", 10),
    };
    for (const SortPlan& plan : kPlans) {
        SCOPED_TRACE(planName(plan));
        expectGroups(sorted(reversedList(groups), "de_DE", plan), groups);
    }
}

TEST(LineSort, windows1252ListIsReadAsWindows1252) {
    // In German "ä" sorts right after "a"; "Š" (0x8A) after "S", before "T"; the unassigned 0x81
    // reads as a control character, which counts for nothing.
    const Groups groups = {{"Apfel", "a\x81pfel"}, {"\xe4pfel"}, {"S"}, {"\x8a"}, {"T"}, {"z"}};
    for (const SortPlan& plan : kPlans) {
        SCOPED_TRACE(planName(plan));
        const SortedText result = sortedText(reversedList(groups), LocaleCollator("de_DE"), plan);
        EXPECT_EQ(result.encoding, ByteEncoding::Windows1252);
        expectGroups(linesOfJoined(result.text), groups);
    }
}

TEST(LineSort, oneLineThatIsNotUtf8MakesTheWholeListWindows1252) {
    struct Case {
        const char* name;
        std::string text;
        Lines expected;
        ByteEncoding encoding;
    };
    // "\xc3\x89t\xc3\xa9" is "Été" in UTF-8, but "Ã‰tÃ©", starting with an A, in Windows-1252.
    const Case cases[] = {
        {"one line is not UTF-8",
         "\xc3\x89t\xc3\xa9\nB\n\xe9\n",
         {"\xc3\x89t\xc3\xa9", "B", "\xe9"},
         ByteEncoding::Windows1252},
        {"all lines are UTF-8",
         "\xc3\x89t\xc3\xa9\nB\n\xc3\xa9\n",
         {"B", "\xc3\xa9", "\xc3\x89t\xc3\xa9"},
         ByteEncoding::Utf8},
        {"what is not UTF-8 lies past the NUL",
         std::string("\xc3\x89t\xc3\xa9\nB\n\0\xe9\n", 11),
         {"B", "\xc3\x89t\xc3\xa9"},
         ByteEncoding::Utf8},
    };
    for (const Case& c : cases) {
        for (const SortPlan& plan : kPlans) {
            SCOPED_TRACE(std::string(c.name) + ", " + planName(plan));
            const SortedText result = sortedText(c.text, LocaleCollator("de_DE"), plan);
            EXPECT_EQ(result.encoding, c.encoding);
            EXPECT_EQ(linesOfJoined(result.text), c.expected);
        }
    }
}

// The UTF-16 form of a line, decoded as the reference sort decodes it.
std::u16string decoded(std::string_view line, ByteEncoding encoding) {
    std::u16string text;
    decodeAppend(line, encoding, text);
    return text;
}

// A list of random lines: pieces that share long beginnings, differ in accents or letter case
// or not at all, broken by every kind of break; bytes that are not UTF-8 when asked for, and a NUL
// somewhere when asked for.
std::string randomList(std::mt19937& random, std::size_t lineCount, bool otherBytes, bool nul) {
    static const Lines pieces = {
        "<a href=\"https://example.org/articles/",
        "\">Article&nbsp;",
        "</a><br>",
        "a",
        "A",
        "e",
        "E",
        "\xc3\xa9",
        "\xc3\x89",
        "\xc3\xa4",
        "\xc3\x84",
        "\xc3\x9f",
        "ss",
        "s",
        "z",
        "0",
        "1",
        "10",
        "9",
        " ",
        "-",
        "/",
        "<",
        "\xe4\xb8\xad",
    };
    static const Lines otherPieces = {"\xe9", "\xc9", "\x81", "\x8a", "\xc3", "\x9f"};
    static const char* const breaks[] = {"\n", "\r", "\r\n", "\n\r"};
    const std::string longStart = "<a href=\"https://example.org/" + std::string(2000, 'x');
    std::string text;
    for (std::size_t i = 0; i < lineCount; ++i) {
        if (random() % 8 == 0) {
            text += longStart;
        }
        for (std::size_t n = random() % 8; n > 0; --n) {
            text += otherBytes && random() % 10 == 0 ? otherPieces[random() % otherPieces.size()]
                                                     : pieces[random() % pieces.size()];
        }
        text += breaks[random() % 4];
    }
    if (nul) {
        text[random() % text.size()] = '\0';
    }
    return text;
}

// The plain way: the lines by the load rule, decoded the same way, each pair compared in UTF-16.
Lines referenceSort(const std::string& text, const LocaleCollator& collator,
                    ByteEncoding& encoding) {
    const LineList list(text);
    encoding = detectEncoding(list.text());
    std::vector<std::u16string> keys;
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < list.size(); ++i) {
        keys.push_back(decoded(list[i], encoding));
        order.push_back(i);
    }
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return collator.compare(keys[a], keys[b]) < 0; });
    Lines lines;
    for (const std::size_t i : order) {
        lines.emplace_back(list[i]);
    }
    return lines;
}

void expectSameOrderAsReference(const std::string& text, const std::string& locale,
                                const SortPlan& plan) {
    const LocaleCollator collator(locale);
    ByteEncoding encoding = ByteEncoding::Utf8;
    const Lines expected = referenceSort(text, collator, encoding);
    const SortedText result = sortedText(text, collator, plan);
    EXPECT_EQ(result.encoding, encoding);
    const Lines got = linesOfJoined(result.text);
    ASSERT_EQ(got.size(), expected.size());
    // Every line is there as often as before...
    Lines gotBytes = got;
    Lines expectedBytes = expected;
    std::sort(gotBytes.begin(), gotBytes.end());
    std::sort(expectedBytes.begin(), expectedBytes.end());
    ASSERT_TRUE(gotBytes == expectedBytes) << "the lines changed";
    // ...and each place holds a line equal in the order to the reference's line there, which
    // leaves equal lines free to come in any order.
    for (std::size_t i = 0; i < got.size(); ++i) {
        ASSERT_EQ(collator.compare(decoded(got[i], encoding), decoded(expected[i], encoding)), 0)
            << "line " << i << ": " << ::testing::PrintToString(got[i]) << " where "
            << ::testing::PrintToString(expected[i]) << " belongs";
    }
}

TEST(LineSort, agreesWithComparingEachPairOnRandomLists) {
    std::mt19937 random(2026);
    const std::string locales[] = {"de_DE", "", "sv_SE"};
    for (int round = 0; round < 6; ++round) {
        const bool otherBytes = round % 2 == 1;
        const bool nul = round % 3 == 2;
        const std::string text = randomList(random, 500 + random() % 2500, otherBytes, nul);
        for (const SortPlan& plan : kPlans) {
            SCOPED_TRACE("round " + std::to_string(round) + ", " + planName(plan));
            expectSameOrderAsReference(text, locales[round % 3], plan);
        }
    }
}

TEST(LineSort, agreesWithComparingEachPairOnAListLongEnoughForThreads) {
    // Long enough that the plan for this machine uses a thread a core.
    std::mt19937 random(15);
    for (const bool otherBytes : {false, true}) {
        SCOPED_TRACE(otherBytes ? "Windows-1252" : "UTF-8");
        expectSameOrderAsReference(randomList(random, 20000, otherBytes, false), "de_DE", {});
    }
}

}  // namespace
}  // namespace quorvel
