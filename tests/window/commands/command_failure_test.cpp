// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <Qsci/qsciscintilla.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <new>
#include <stdexcept>

#include "file_size_limit.h"
#include "form_fixture.h"

namespace quorvel {
namespace {

using testing::readBytes;
using testing::writeBytes;
namespace fs = std::filesystem;

constexpr const char* kUserPage = "<a href=\"http://one.example/\">one</a>\n<a>two</a><A>three</A>";
constexpr const char* kUserList =
    "<a href=\"http://one.example/\">one</a><br>\r\n"
    "<a>two</a><br>\r\n<A>three</a><br>\r\n";

// A user's list in the view, with the status line and the working file that go with it: a
// command that fails must leave all three as they were.
class FailedCommand : public testing::FormTest {
  protected:
    void SetUp() override {
        open(page(kUserPage));
        ASSERT_TRUE(errorBox.shown.empty());
        ASSERT_EQ(viewBytes(), kUserList);
        ASSERT_EQ(form.statusText(), " Writing Line #: 3");
    }
    void expectUserListKept() const {
        EXPECT_EQ(form.Memo1->text(), kUserList);
        EXPECT_EQ(viewBytes(), kUserList);
        EXPECT_EQ(form.statusText(), " Writing Line #: 3");
        EXPECT_EQ(readBytes("urlsave.txt"), kUserList);
    }
    // A file that opens as a regular file and then cannot be read, as on a failing disk.
    std::string unreadableFile(const char* name) const {
        std::string path = dir.file(name);
        fs::remove(path);
        fs::create_symlink("/proc/self/mem", path);
        return path;
    }
    void setSort(bool on) {
        if (form.Sort1->isChecked() != on) {
            form.Sort1->trigger();
        }
    }
};

TEST_F(FailedCommand, aPageThatCannotBeReadLeavesTheListAlone) {
    for (const bool sorted : {false, true}) {
        SCOPED_TRACE(sorted ? "sorted" : "as found");
        setSort(sorted);
        errorBox.shown.clear();
        const std::string path = unreadableFile("failing.html");
        open(path);
        ASSERT_EQ(errorBox.shown.size(), 1u);
        EXPECT_EQ(errorBox.shown[0].text, QString::fromStdString("Cannot open file " + path + "."));
        EXPECT_EQ(errorBox.shown[0].viewBehind, kUserList);
        expectUserListKept();
    }
}

TEST_F(FailedCommand, aWorkingFileThatCannotBeReadLeavesTheListAlone) {
    const std::string working = readBytes("urlsave.txt");
    unreadableFile("urlsave.txt");
    form.ConverttoCSV1->trigger();
    ASSERT_EQ(errorBox.shown.size(), 1u);
    EXPECT_EQ(errorBox.shown[0].text, "Cannot open file urlsave.txt.");
    fs::remove("urlsave.txt");
    writeBytes("urlsave.txt", working);
    expectUserListKept();
}

// When the working file cannot be written, the view shows the new page's list while the file
// still holds the old one: converting it would hand the user another page's links, so the
// conversion refuses, naming the file, until a scan writes it again.
TEST_F(FailedCommand, aWorkingFileThatCouldNotBeWrittenIsNotConverted) {
    constexpr const char* kOtherList = "<a href=\"http://other.example/\">other</a><br>\r\n";
    const std::string otherPage = page("<a href=\"http://other.example/\">other</a>");
    {
        // Writing urlsave.txt fails part way, as on a full disk.
        const testing::FileSizeLimit limit(8);
        open(otherPage);
    }
    ASSERT_EQ(errorBox.shown.size(), 1u);
    EXPECT_EQ(errorBox.shown[0].text, "Cannot write file urlsave.txt: File too large.");
    ASSERT_EQ(viewBytes(), kOtherList);
    ASSERT_EQ(readBytes("urlsave.txt"), kUserList);

    form.ConverttoCSV1->trigger();
    ASSERT_EQ(errorBox.shown.size(), 2u);
    EXPECT_EQ(errorBox.shown[1].text,
              "urlsave.txt is out of date: it could not be written for the list shown. Open the "
              "page again to convert its links.");
    EXPECT_EQ(viewBytes(), kOtherList);
    EXPECT_EQ(form.statusText(), " Writing Line #: 1");
    EXPECT_EQ(readBytes("urlsave.txt"), kUserList);

    open(otherPage);
    form.ConverttoCSV1->trigger();
    EXPECT_EQ(errorBox.shown.size(), 2u);
    EXPECT_EQ(viewBytes(), "http://other.example/ , other\r\n");
}

// Whatever the view runs into while it takes a new text is shown in the error box, and the
// program goes on with the user's list.
TEST_F(FailedCommand, aFailureWhileTheViewTakesItsTextIsShownAndTheListKept) {
    struct Case {
        const char* name;
        std::exception_ptr failure;
        QString shown;
    };
    const Case cases[] = {
        {"out of memory", std::make_exception_ptr(std::bad_alloc()), "Out of memory."},
        {"another library error", std::make_exception_ptr(std::runtime_error("Resource lost")),
         "Resource lost."},
    };
    for (const Case& c : cases) {
        for (const bool sorted : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (sorted ? ", sorted" : ""));
            setSort(sorted);
            errorBox.shown.clear();
            memory.failure = c.failure;
            open(page("<a>new</a>"));
            memory.failure = nullptr;
            ASSERT_EQ(errorBox.shown.size(), 1u);
            EXPECT_EQ(errorBox.shown[0].text, c.shown);
            writeBytes(dir.file("page.html"), kUserPage);
            expectUserListKept();
        }
    }
    open(page("<a>new</a>"));  // and the program goes on
    EXPECT_EQ(viewBytes(), "<a>new</a><br>\r\n");
}

// A list the system has no memory for is an error before the view takes it, not a process the
// system kills.
// A page still being written while it is read (a download): the memory it needs is asked for as
// it grows, not by the size it had when it was opened.
TEST_F(FailedCommand, aPageThatGrowsPastTheMemoryWhileReadIsAnErrorAndTheListKept) {
    std::string start;
    while (start.size() < (6u << 20)) {
        start += "<a href=\"http://example.org/" + std::to_string(start.size()) + "\">link</a>\n";
    }
    const std::string path = page(start);
    memory.available = 16u << 20;  // room for the page as it was, not for what it becomes
    memory.asked = 0;
    memory.onAsk = [&](int asked) {
        if (asked == 1) {  // the first check comes after the first pieces of the list
            std::ofstream grown(path, std::ios::app);
            for (int copy = 0; copy < 8; ++copy) {
                grown << start;
            }
        }
    };
    open(path);
    memory.onAsk = nullptr;
    ASSERT_EQ(errorBox.shown.size(), 1u) << "the grown page was read whole";
    EXPECT_TRUE(errorBox.shown[0].text.startsWith("Not enough memory: the list needs about "))
        << errorBox.shown[0].text.toStdString();
    writeBytes(path, kUserPage);
    expectUserListKept();
}

TEST_F(FailedCommand, aListThatWouldNotFitIsAnErrorAndTheListKept) {
    // Enough anchors to be checked part way, before the page has been read.
    std::string big;
    while (big.size() < (12u << 20)) {
        big += "<a href=\"http://example.org/" + std::to_string(big.size()) + "\">link</a>\n";
    }
    struct Case {
        const char* name;
        bool sorted;
        std::string page;
    };
    const Case cases[] = {
        {"small page", false, "<a>new</a>"},
        {"small page, sorted", true, "<a>new</a>"},
        {"big page", false, big},
        {"big page, sorted", true, big},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setSort(c.sorted);
        errorBox.shown.clear();
        memory.available = c.page.size() / 2;
        memory.asked = 0;
        open(page(c.page));
        ASSERT_EQ(errorBox.shown.size(), 1u);
        EXPECT_TRUE(errorBox.shown[0].text.startsWith("Not enough memory: the list needs about "))
            << errorBox.shown[0].text.toStdString();
        writeBytes(dir.file("page.html"), kUserPage);
        expectUserListKept();
        if (c.page.size() > (4u << 20) && !c.sorted) {
            // Found out from the first pieces, not once the whole list is there.
            EXPECT_EQ(memory.asked, 1);
        }
    }
    memory.available = 0;
    errorBox.shown.clear();
    writeBytes("urlsave.txt", big);
    form.ConverttoCSV1->trigger();
    ASSERT_EQ(errorBox.shown.size(), 1u);
    EXPECT_TRUE(errorBox.shown[0].text.startsWith("Not enough memory"));
    writeBytes("urlsave.txt", kUserList);
    expectUserListKept();

    memory.available = big.size() * 4;  // and with the memory there, the same page opens
    errorBox.shown.clear();
    open(page(big));
    EXPECT_TRUE(errorBox.shown.empty());
    // Each line's "</a>" LF becomes "</a><br>" CR LF.
    const auto lines = static_cast<std::size_t>(std::count(big.begin(), big.end(), '\n'));
    EXPECT_EQ(viewBytes().size(), big.size() + 5 * lines);
}

}  // namespace
}  // namespace quorvel
