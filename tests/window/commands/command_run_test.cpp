// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QTimer>
#include <atomic>

#include "form_fixture.h"
#include "wait_for.h"

namespace quorvel {
namespace {

using testing::FormTest;
using testing::readBytes;

class CommandRun : public FormTest {};

// What the window sees when it is serviced in the middle of "Open HTML".
struct DuringCommand {
    bool ran = false;
    bool commandRunning = false;
    bool busyPointer = false;
    bool visibleAfterClose = false;
};

TEST_F(CommandRun, closeRequestedDuringACommandWaitsForItsEnd) {
    const std::string html = page("<a href=\"http://x/\">x</a>");
    DuringCommand during;
    // Runs at the first turn of the event loop, which is inside the command.
    QTimer::singleShot(0, &form, [&] {
        during.ran = true;
        during.commandRunning = form.commandRunning();
        during.busyPointer = QApplication::overrideCursor() != nullptr &&
                             QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        form.close();
        during.visibleAfterClose = form.isVisible();
    });
    open(html);
    ASSERT_TRUE(during.ran) << "the window was not serviced during the command";
    EXPECT_TRUE(during.commandRunning);
    EXPECT_TRUE(during.busyPointer);
    EXPECT_TRUE(during.visibleAfterClose);
    // The command ran to its end before the window closed.
    EXPECT_EQ(readBytes("urlsave.txt"), "<a href=\"http://x/\">x</a><br>\r\n");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    QApplication::processEvents();
    EXPECT_FALSE(form.isVisible());
}

// Closed twice during "Open HTML" of a big page: the second close cancels the command, the list
// stays as it was, and the window closes.
TEST_F(CommandRun, aSecondCloseDuringACommandCancelsIt) {
    open(page("<a href=\"http://x/\">x</a>"));
    const std::string before = viewBytes();
    const std::string big = page(testing::bigPageHtml());
    std::atomic<bool> reached = false;
    std::atomic<bool> closedTwice = false;
    bool visibleAfterFirstClose = false;
    form.view().setStopPointSeen([&](FormExtractView::Phase seen) {
        if (seen != FormExtractView::Phase::Reading || reached.exchange(true)) {
            return;
        }
        QMetaObject::invokeMethod(
            &form,
            [&] {
                form.close();
                visibleAfterFirstClose = form.isVisible();
                form.close();
                closedTwice = true;
            },
            Qt::QueuedConnection);
        testing::waitFor([&] { return closedTwice.load(); });
    });
    open(big);
    form.view().setStopPointSeen({});
    ASSERT_TRUE(closedTwice);
    EXPECT_TRUE(visibleAfterFirstClose);
    EXPECT_EQ(viewBytes(), before) << "the command was not cancelled";
    QApplication::processEvents();
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(errorBox.shown.empty());
}

TEST_F(CommandRun, aSecondCommandWaitsUntilTheFirstHasEnded) {
    const std::string html = page("<a href=\"http://x/\">x</a><a href=\"http://y/\">y</a>");
    bool ran = false;
    QString statusAfterSecondChosen;
    QTimer::singleShot(0, &form, [&] {
        ran = true;
        form.ConverttoCSV1->trigger();
        statusAfterSecondChosen = form.statusText();
    });
    open(html);
    ASSERT_TRUE(ran);
    EXPECT_NE(statusAfterSecondChosen.toStdString().rfind("Found", 0), 0u)
        << "the conversion ran inside the scan";
    // The scan's results, untouched by the conversion chosen meanwhile.
    EXPECT_EQ(viewBytes(),
              "<a href=\"http://x/\">x</a><br>\r\n<a href=\"http://y/\">y</a><br>\r\n");
    EXPECT_EQ(form.statusText(), " Writing Line #: 2");
    // Then the conversion, which was not lost.
    for (int turn = 0; turn < 10 && form.statusText() != "Found 2 valid links."; ++turn) {
        QApplication::processEvents();
    }
    EXPECT_EQ(form.statusText(), "Found 2 valid links.");
    EXPECT_EQ(viewBytes(), "http://x/ , x\r\nhttp://y/ , y\r\n");
    EXPECT_TRUE(errorBox.shown.empty());
}

}  // namespace
}  // namespace quorvel
