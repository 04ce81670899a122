// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <filesystem>

#include "file_name.h"
#include "form_fixture.h"
#include "page_drop.h"

namespace quorvel {
namespace {

using testing::FormTest;
using testing::readBytes;
using testing::writeBytes;

// As a file manager makes it: the name's bytes, percent-encoded, whatever they are.
QUrl fileUrl(const std::string& path) {
    // Only the slashes are spared, so the byte 0xE9 in "/tmp/caf\xE9.html" becomes %E9 and the URL
    // ends in "caf%E9.html". Making the URL from a QString decoded as UTF-8 would lose that byte.
    return QUrl::fromEncoded("file://" + QByteArray::fromStdString(path).toPercentEncoding("/"));
}

// Sends real Qt drag and drop events to the form's widgets, so these tests cover the accepting,
// the action answered and the opening that follows, where DroppedPage below asks droppedPage()
// alone.
class PageDropped : public FormTest {
  protected:
    // The target's last answer: that of the drop when one was sent, otherwise that of the drag
    // entering.
    struct Drag {
        bool accepted = false;
        Qt::DropAction action = Qt::IgnoreAction;
    };
    // Drags urls over target as a file manager does, offering a copy or a move, and drops them
    // there when the drag was accepted; the event loop then runs what the drop started.
    static Drag dragAndDrop(QWidget* target, const QList<QUrl>& urls) {
        QMimeData data;
        data.setUrls(urls);
        const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
        // sendEvent() returns once the target has handled the event, so the answer can be read
        // from it at once, and the data on the stack outlives its use.
        QApplication::sendEvent(target, &enter);
        Drag drag{enter.isAccepted(), enter.dropAction()};
        if (drag.accepted) {
            QDropEvent drop(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(target, &drop);
            // The drop's answer replaces the first one, so a target that accepts the drag and then
            // ignores the drop counts as refusing.
            drag = {drop.isAccepted(), drop.dropAction()};
            QApplication::processEvents();
        }
        return drag;
    }
    // The text area of a scrolling widget is its viewport, and that is the widget the mouse is
    // over in a real drag, not Memo1 itself.
    QWidget* viewArea() { return form.Memo1->viewport(); }
};

// dir.file() only builds a path, so of all these names folder.html alone exists on disk. The pages
// are therefore taken by their names, whether or not there is a file behind them.
TEST(DroppedPage, onlyOneLocalPageIsTaken) {
    testing::TempDir dir;
    const std::string page = dir.file("page.html");
    const std::string upper = dir.file("PAGE.HTM");
    const std::string latin1 = dir.file("caf\xE9.html");
    const std::string text = dir.file("notes.txt");
    const std::string folder = dir.file("folder.html");
    // The folder has to be real: by its name alone it would pass for a page.
    QDir().mkpath(QString::fromStdString(folder));
    struct Case {
        const char* what;
        QList<QUrl> urls;
        // The path expected, in bytes, or nullopt where the drop is to be refused.
        std::optional<std::string> taken;
    };
    const Case cases[] = {
        {"one page", {fileUrl(page)}, page},
        {"an extension in capitals", {fileUrl(upper)}, upper},
        {"a name that is not UTF-8", {fileUrl(latin1)}, latin1},
        {"on this machine by its name",
         {QUrl("file://localhost" + QString::fromStdString(page))},
         page},
        {"on another machine",
         {QUrl("file://elsewhere" + QString::fromStdString(page))},
         std::nullopt},
        {"a page not there yet: opening it says so",
         {fileUrl(dir.file("gone.html"))},
         dir.file("gone.html")},
        {"a text file", {fileUrl(text)}, std::nullopt},
        {"a folder named as a page", {fileUrl(folder)}, std::nullopt},
        {"two pages", {fileUrl(page), fileUrl(upper)}, std::nullopt},
        {"a web address", {QUrl("https://example.org/page.html")}, std::nullopt},
        {"nothing", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QMimeData data;
        data.setUrls(c.urls);
        const std::optional<QString> taken = droppedPage(data);
        // Stops here on a mismatch, since the comparison below reads c.taken and may do so only
        // when it holds a path.
        ASSERT_EQ(taken.has_value(), c.taken.has_value());
        if (taken) {
            // Compared as bytes, because the Latin-1 name has to come back with its single byte
            // 0xE9, not with the two bytes UTF-8 would give it.
            EXPECT_EQ(fileNameBytes(*taken), *c.taken);
        }
    }
    // A path offered as plain text, with no list of URLs, is not a page, even though the same path
    // is taken as a URL.
    QMimeData textOnly;
    textOnly.setText(QString::fromStdString(page));
    EXPECT_FALSE(droppedPage(textOnly).has_value());
}

// The order a, B, c shows that sorting ignores case: by bytes, "B" would come before "a".
TEST_F(PageDropped, aPageDroppedOnTheViewOpensAsTheOpenDialogWouldWithTheSortOption) {
    const std::string html = page("<a>c</a><a>B</a><a>a</a>");
    form.Sort1->trigger();
    // Takes the focus away first, so that finding it in the view afterwards proves that the
    // opening put it there.
    form.Memo1->clearFocus();
    const Drag drag = dragAndDrop(viewArea(), {fileUrl(html)});
    EXPECT_TRUE(drag.accepted);
    EXPECT_EQ(drag.action, Qt::CopyAction) << "a drop must never ask the file manager to move";
    EXPECT_EQ(viewBytes(), "<a>a</a><br>\r\n<a>B</a><br>\r\n<a>c</a><br>\r\n");
    EXPECT_EQ(readBytes("urlsave.txt"), viewBytes());
    // The open dialog is left holding the dropped page, as if the user had chosen it there.
    EXPECT_EQ(form.OpenDialog1.FileName.toStdString(), html);
    EXPECT_TRUE(viewHasFocus());
    EXPECT_TRUE(errorBox.shown.empty());
    EXPECT_TRUE(readBytes(html) == "<a>c</a><a>B</a><a>a</a>");
}

// Names are bytes: a page whose name is not UTF-8 (Latin-1, from an old disk) opens all the same.
TEST_F(PageDropped, aPageWhoseNameIsNotUtf8Opens) {
    const std::string html = dir.file("caf\xE9.html");
    writeBytes(html, "<a href=\"http://x/\">x</a>");
    EXPECT_TRUE(dragAndDrop(viewArea(), {fileUrl(html)}).accepted);
    EXPECT_TRUE(errorBox.shown.empty());
    EXPECT_EQ(viewBytes(), "<a href=\"http://x/\">x</a><br>\r\n");
}

TEST_F(PageDropped, anythingElseIsRefusedAndChangesNothing) {
    // Some text to lose: an opening would replace it, so finding it intact at the end shows that
    // none took place.
    form.view().setViewText("the user's list\r\n");
    const std::string html = page("<a href=\"http://x/\">x</a>");
    const std::string other = dir.file("other.html");
    writeBytes(other, "<a>y</a>");
    const std::string text = dir.file("notes.txt");
    writeBytes(text, "<a>z</a>");
    // Both the text area and the form around it are drop targets, so each has to refuse. The cast
    // gives the list a single element type.
    for (QWidget* target : {viewArea(), static_cast<QWidget*>(&form)}) {
        // Either page would be accepted alone; it is their number that is refused.
        EXPECT_FALSE(dragAndDrop(target, {fileUrl(html), fileUrl(other)}).accepted);
        EXPECT_FALSE(dragAndDrop(target, {fileUrl(text)}).accepted);
        EXPECT_FALSE(dragAndDrop(target, {QUrl("https://example.org/page.html")}).accepted);
    }
    EXPECT_EQ(viewBytes(), "the user's list\r\n");
    // Opening a page writes this file to the current directory, so its absence is a second sign
    // that nothing was opened.
    EXPECT_FALSE(std::filesystem::exists("urlsave.txt"));
    EXPECT_TRUE(errorBox.shown.empty());
}

// The drag is accepted on the name alone, and the absence of the file comes out only when the page
// is opened. The drop goes to the form here, not to the view.
TEST_F(PageDropped, aMissingPageGivesTheOpenDialogsErrorAndKeepsTheList) {
    form.view().setViewText("the user's list\r\n");
    const std::string missing = dir.file("missing.html");
    EXPECT_TRUE(dragAndDrop(&form, {fileUrl(missing)}).accepted);
    ASSERT_EQ(errorBox.shown.size(), 1u);
    EXPECT_EQ(errorBox.shown[0].text, QString::fromStdString("Cannot open file " + missing + "."));
    EXPECT_EQ(viewBytes(), "the user's list\r\n");
}

// Opening a page runs the event loop, so a drop can arrive halfway through. It must be accepted at
// once but wait its turn: the first page is shown complete, then the second replaces it.
TEST_F(PageDropped, aPageDroppedWhileACommandRunsOpensOnceItHasEnded) {
    const std::string first = page("<a href=\"http://x/\">x</a>");
    const std::string second = dir.file("second.html");
    writeBytes(second, "<a href=\"http://y/\">y</a>");
    bool dropped = false;
    std::string viewWhenDropped;
    // Runs at the first turn of the event loop, which is inside the command.
    QTimer::singleShot(0, &form, [&] {
        // dragAndDrop() also runs the event loop, still inside the command, which gives the
        // dropped page every chance to open too early.
        dropped = dragAndDrop(viewArea(), {fileUrl(second)}).accepted;
        // What the widget shows: the view's bytes belong to the command's thread meanwhile.
        viewWhenDropped = form.Memo1->text().toStdString();
    });
    open(first);
    // If the timer had not fired during the command, the checks below would prove nothing.
    ASSERT_TRUE(dropped);
    EXPECT_EQ(viewWhenDropped, "") << "the dropped page was opened inside the running command";
    EXPECT_EQ(viewBytes(), "<a href=\"http://x/\">x</a><br>\r\n");
    // The number of turns the second opening needs is not fixed, so the loop ends as soon as the
    // view changes. The limit of ten turns makes a page that never opens a failure and not a hang.
    for (int turn = 0; turn < 10 && viewBytes() == "<a href=\"http://x/\">x</a><br>\r\n"; ++turn) {
        QApplication::processEvents();
    }
    EXPECT_EQ(viewBytes(), "<a href=\"http://y/\">y</a><br>\r\n");
    EXPECT_EQ(readBytes("urlsave.txt"), viewBytes());
    EXPECT_TRUE(errorBox.shown.empty());
}

}  // namespace
}  // namespace quorvel
