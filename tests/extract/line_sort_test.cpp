// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "line_sort.h"

#include "text_ops.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {
namespace {

// Cuts the text into lines, sorts them in place by the rules of the locale and copies them out, so
// the result shows the order and the bytes of each line.
std::vector<std::string> sorted(const std::string& text, const std::string& locale) {
    LineList lines(text);
    sortLines(lines, LocaleCollator(locale));
    std::vector<std::string> result;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        result.emplace_back(lines[i]);
    }
    return result;
}

using Lines = std::vector<std::string>;

TEST(LineSort, germanOrderPutsUmlautBesideItsLetter) {
    // Byte order would put "Äpfel" after "zebra".
    EXPECT_EQ(sorted("zebra\nBirne\n\xc3\x84pfel\nApfel\n", "de_DE"),
              (Lines{"Apfel", "\xc3\x84pfel", "Birne", "zebra"}));
}

// The byte 0xC4 followed by "p" is not valid UTF-8, so the text has to be read as Windows-1252 to
// find the umlaut. The sorted line still holds the single byte: decoding serves the comparison and
// does not change the text.
TEST(LineSort, windows1252TextIsDecodedBeforeComparing) {
    EXPECT_EQ(sorted("zebra\nBirne\n\xc4pfel\nApfel\n", "de_DE"),
              (Lines{"Apfel", "\xc4pfel", "Birne", "zebra"}));
}

TEST(LineSort, letterCaseDoesNotCountInAnyLocale) {
    for (const std::string locale : {"", "de_DE", "en_US", "sv_SE", "tr_TR"}) {
        const LocaleCollator collator(locale);
        EXPECT_EQ(collator.compare(u"B", u"b"), 0) << locale;
        EXPECT_EQ(collator.compare(u"<A HREF=\"X\">", u"<a href=\"x\">"), 0) << locale;
        // By code value "B" (0x42) would come before "a" (0x61), so this fails if the characters
        // are compared as plain numbers.
        EXPECT_LT(collator.compare(u"a", u"B"), 0) << locale;
    }
}

TEST(LineSort, recordsDifferingInCaseSortTogether) {
    const Lines result = sorted("<a b>\r\n<A C>\r\n<A B>\r\n<a a>\r\n", "");
    ASSERT_EQ(result.size(), 4u);
    EXPECT_EQ(result[0], "<a a>");
    // "<a b>" and "<A B>" compare equal, so either may come first. Both are put in capitals to
    // accept the two orders.
    EXPECT_EQ(ansiUpper(result[1]), "<A B>");
    EXPECT_EQ(ansiUpper(result[2]), "<A B>");
    EXPECT_EQ(result[3], "<A C>");
}

TEST(LineSort, duplicatesStayAndShortListsAreLeftAlone) {
    EXPECT_EQ(sorted("b\na\nb\n", ""), (Lines{"a", "b", "b"}));
    EXPECT_EQ(sorted("only\n", ""), (Lines{"only"}));
    EXPECT_EQ(sorted("", ""), Lines{});
}

TEST(LineSort, localeComesFromTheEnvironment) {
    struct Case {
        // A null pointer means the variable is not set, which is not the same as set to an empty
        // text.
        const char *lcAll, *lcCollate, *lang, *expected;
    };
    // LC_ALL goes before LC_COLLATE, and that before LANG. An empty value is passed over, as the
    // last case shows, but "C" is a choice of its own: it gives the empty name and LANG is not
    // consulted. The encoding and anything after "@" are cut off.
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
        // The value is copied because the pointer from getenv may no longer hold once the variable
        // is changed.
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
        // A failed check here does not leave the test, so the loop below still restores the
        // environment.
        EXPECT_EQ(collationLocaleFromEnvironment(), c.expected);
    }
    for (std::size_t i = 0; i < saved.size(); ++i) {
        set(names[i], saved[i] ? saved[i]->c_str() : nullptr);
    }
}

}  // namespace
}  // namespace quorvel
