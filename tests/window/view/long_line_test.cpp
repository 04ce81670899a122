// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <Qsci/qsciscintilla.h>

#include <string>

#include "background_work.h"
#include "byte_view.h"
#include "cut_lines.h"
#include "form_fixture.h"
#include "list_edit.h"
#include "text_codec.h"

namespace quorvel {
namespace {

std::string repeated(std::string_view unit, std::size_t bytes) {
    std::string text;
    while (text.size() < bytes) {
        text.append(unit);
    }
    return text;
}

std::string widgetUtf8(const QsciScintilla& widget) {
    return widget.text().toUtf8().toStdString();
}

// A line too long for the widget to lay out at every paint is shown cut, at a character's start,
// with a mark where the rest is; the view cannot be edited meanwhile, and gives back every byte.
TEST(LongLine, isShownCutWithAMarkAndGivenBackWhole) {
    const std::string before = "<a href=\"http://one.example/\">one</a><br>\r\n";
    const std::string after = "<a>after</a><br>\r\n";
    struct Case {
        const char* name;
        std::string line;      // as the list holds it
        std::string shown;     // its UTF-8, as the widget holds it whole
        const char* encoding;  // the list's own, or none
        bool appended;
    };
    const Case cases[] = {
        {"ASCII, given whole", repeated("a", 300'000), repeated("a", 300'000), nullptr, false},
        {"UTF-8, appended as it comes", repeated("\xe3\x81\x82", 300'000),
         repeated("\xe3\x81\x82", 300'000), nullptr, true},
        {"Windows-1252, given whole", repeated("caf\xe9", 300'000),
         repeated("caf\xc3\xa9", 300'000), nullptr, false},
        {"Shift_JIS, appended", repeated("\x82\xa0", 300'000), repeated("\xe3\x81\x82", 450'000),
         "Shift_JIS", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListEdit widget;
        ByteView view(widget);
        std::string list = before;
        list += c.line;
        list += "\r\n";
        list += after;
        runServicingWindow([&] {
            view.clear(c.appended);
            if (c.encoding != nullptr) {
                view.setEncoding(c.encoding);
            }
            if (c.appended) {
                view.appendLine(before.substr(0, before.size() - 2));
                view.appendLine(c.line);
                view.appendLine(after.substr(0, after.size() - 2));
                view.commit();
            } else {
                view.setBytes(list);
            }
        });
        const std::string shown = widgetUtf8(widget);
        const std::string mark = std::string(kCutMark) + "\r\n";
        const std::size_t markAt = shown.find(mark);
        ASSERT_NE(markAt, std::string::npos);
        EXPECT_EQ(shown.substr(0, before.size()), before);
        const std::string head = shown.substr(before.size(), markAt - before.size());
        EXPECT_GE(head.size(), kLongestShownLine);
        EXPECT_LE(head.size(), kLongestShownLine + 3);
        EXPECT_EQ(c.shown.substr(0, head.size()), head);
        EXPECT_TRUE(isValidUtf8(head));
        EXPECT_EQ(shown.substr(markAt + mark.size()), after);
        EXPECT_TRUE(widget.isReadOnly());
        EXPECT_TRUE(view.bytes().get() == list);

        // The text it had comes back as it was, cut and whole, when a command held it.
        view.holdShownText();
        runServicingWindow([&] { view.setBytes(after); });
        EXPECT_EQ(widgetUtf8(widget), after);
        EXPECT_FALSE(widget.isReadOnly());
        EXPECT_TRUE(view.restoreHeldText());
        EXPECT_EQ(widgetUtf8(widget), shown);
        EXPECT_TRUE(widget.isReadOnly());
        EXPECT_TRUE(view.bytes().get() == list);
    }
}

// The widget lays out the longest line of a list, whole, the first time it draws it: a list
// whose longest line there is no memory for is not shown, not a program ended in a paint.
class LongLineMemory : public testing::FormTest {};

TEST_F(LongLineMemory, aLineTheWidgetCouldNotLayOutIsNotEnoughMemoryAndTheListKept) {
    open(page("<a href=\"http://old.example/\">old</a>"));
    const std::string oldList = "<a href=\"http://old.example/\">old</a><br>\r\n";
    ASSERT_EQ(viewBytes(), oldList);
    // Room for the list many times over, not for its line's layout.
    const std::string line = repeated("b", 100'000);
    memory.available = 8u << 20;
    open(page("<a href=\"http://new.example/" + line + "\">new</a>"));
    ASSERT_EQ(errorBox.shown.size(), 1u);
    EXPECT_TRUE(errorBox.shown[0].text.startsWith("Not enough memory: the list needs about "))
        << errorBox.shown[0].text.toStdString();
    EXPECT_EQ(viewBytes(), oldList);
    EXPECT_EQ(form.Memo1->text().toStdString(), oldList);

    memory.available = 64u << 20;
    errorBox.shown.clear();
    open(page("<a href=\"http://new.example/" + line + "\">new</a>"));
    EXPECT_TRUE(errorBox.shown.empty());
    EXPECT_EQ(viewBytes(), "<a href=\"http://new.example/" + line + "\">new</a><br>\r\n");
}

}  // namespace
}  // namespace quorvel
