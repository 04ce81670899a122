// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <atomic>
#include <chrono>
#include <string>
#include <vector>

#include "form_fixture.h"
#include "wait_for.h"

namespace quorvel {
namespace {

using testing::bigPageHtml;
using testing::entriesOf;
using testing::FormTest;
using testing::readBytes;
using testing::writeBytes;
using Phase = FormExtractView::Phase;
using namespace std::chrono_literals;

enum class Command { Open, OpenSorted, Convert, Save };
enum class Way { Escape, CancelButton };

struct CancelCase {
    const char* name;
    Command command;
    Phase phase;
    Way way = Way::Escape;
    bool legacy = false;  // the pages in windows-1251, their lists shown decoded
};

std::ostream& operator<<(std::ostream& out, const CancelCase& c) {
    return out << c.name;
}

class Cancel : public FormTest, public ::testing::WithParamInterface<CancelCase> {
  protected:
    // From the first stop point of the phase on, the user asks for a stop the given way, and the
    // command is held at that point until the window has seen the request: so the command is
    // cancelled in that phase and no other.
    void cancelAt(Phase phase, Way way) {
        form.setProgressTiming(0ms, 1ms);  // the Cancel button shows at once
        form.view().setStopPointSeen([this, phase, way](Phase seen) {
            if (seen != phase || reached_.exchange(true)) {
                return;
            }
            QMetaObject::invokeMethod(
                &form, [this, way] { ask(way); }, Qt::QueuedConnection);
            testing::waitFor([this] { return form.view().stopRequested(); });
        });
    }
    void ask(Way way) {
        if (way == Way::Escape) {
            QApplication::postEvent(
                form.Memo1, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
            QApplication::postEvent(
                form.Memo1, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier));
            return;
        }
        QPushButton* button = form.cancelButton();
        if (!button->isVisible()) {
            QTimer::singleShot(1ms, &form, [this, way] { ask(way); });
            return;
        }
        // A click as the system gives it: to the window, at the button's place.
        const QPointF at = button->mapTo(&form, button->rect().center());
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent click(type, at, form.mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                              Qt::NoModifier);
            QApplication::sendEvent(form.windowHandle(), &click);
        }
    }
    bool reached() const { return reached_; }

  private:
    std::atomic<bool> reached_ = false;
};

TEST_P(Cancel, leavesTheViewItsStatusLineAndTheFilesAsTheyWere) {
    const CancelCase& c = GetParam();
    const std::string big = dir.file("big.html");
    writeBytes(big, bigPageHtml(c.legacy));
    const std::string target = dir.file("links.csv");
    writeBytes(target, "the user's old file\r\n");
    // The list before: a small page's, or, for the conversion, the big page's, whose working
    // file it reads, and for a save of a decoded list, that list.
    open(c.command == Command::Convert || (c.command == Command::Save && c.legacy)
             ? big
             : page("<a href=\"http://x/\">x</a><p><a>y</a>"));
    ASSERT_TRUE(errorBox.shown.empty());
    const std::string viewBefore = viewBytes();
    const QString statusBefore = form.statusText();
    const std::string workingFileBefore = readBytes("urlsave.txt");
    const std::vector<std::string> folderBefore = entriesOf(dir.path());

    form.Sort1->setChecked(c.command == Command::OpenSorted);
    cancelAt(c.phase, c.way);
    switch (c.command) {
        case Command::Open:
        case Command::OpenSorted:
            open(big);
            break;
        case Command::Convert:
            form.ConverttoCSV1->trigger();
            break;
        case Command::Save:
            saveAs(target);
            break;
    }
    form.view().setStopPointSeen({});

    ASSERT_TRUE(reached()) << "the command never reached the phase";
    EXPECT_TRUE(errorBox.shown.empty()) << "a cancel is not an error";
    EXPECT_EQ(viewBytes(), viewBefore);
    EXPECT_EQ(form.statusText(), statusBefore);
    EXPECT_EQ(readBytes("urlsave.txt"), workingFileBefore);
    EXPECT_EQ(readBytes(target), "the user's old file\r\n");
    EXPECT_EQ(entriesOf(dir.path()), folderBefore) << "something was left beside the files";
    EXPECT_FALSE(form.commandRunning());
    EXPECT_FALSE(form.progressBar()->isVisible());
    EXPECT_FALSE(form.cancelButton()->isVisible());

    // And the next command runs as usual.
    form.Sort1->setChecked(false);
    open(page("<a href=\"http://z/\">z</a>"));
    EXPECT_EQ(viewBytes(), "<a href=\"http://z/\">z</a><br>\r\n");
    EXPECT_EQ(readBytes("urlsave.txt"), "<a href=\"http://z/\">z</a><br>\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    EveryPhase, Cancel,
    ::testing::Values(
        CancelCase{"openReading", Command::Open, Phase::Reading},
        // Lines are loaded into the new document while the page is read.
        CancelCase{"openShowing", Command::Open, Phase::Showing},
        // The list is complete and shown; only the working file is left to write.
        CancelCase{"openWriting", Command::Open, Phase::Writing},
        CancelCase{"sortedOpenReading", Command::OpenSorted, Phase::Reading},
        CancelCase{"sortedOpenSorting", Command::OpenSorted, Phase::Sorting},
        CancelCase{"sortedOpenShowing", Command::OpenSorted, Phase::Showing},
        CancelCase{"sortedOpenWriting", Command::OpenSorted, Phase::Writing},
        CancelCase{"sortedOpenSortingByTheButton", Command::OpenSorted, Phase::Sorting,
                   Way::CancelButton},
        CancelCase{"convertReading", Command::Convert, Phase::Reading},
        CancelCase{"convertShowing", Command::Convert, Phase::Showing},
        CancelCase{"saveWriting", Command::Save, Phase::Writing},
        CancelCase{"saveWritingByTheButton", Command::Save, Phase::Writing, Way::CancelButton},
        // A list decoded as it is read, its bytes let go as it is loaded, and
        // written by encoding it back.
        CancelCase{"legacyOpenShowing", Command::Open, Phase::Showing, Way::Escape, true},
        CancelCase{"legacyOpenWriting", Command::Open, Phase::Writing, Way::Escape, true},
        CancelCase{"legacySortedOpenSorting", Command::OpenSorted, Phase::Sorting, Way::Escape,
                   true},
        CancelCase{"legacySortedOpenShowing", Command::OpenSorted, Phase::Showing, Way::Escape,
                   true},
        CancelCase{"legacySortedOpenWriting", Command::OpenSorted, Phase::Writing, Way::Escape,
                   true},
        CancelCase{"legacyConvertShowing", Command::Convert, Phase::Showing, Way::Escape, true},
        CancelCase{"legacySaveWriting", Command::Save, Phase::Writing, Way::Escape, true}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

class CancelBlockedSave : public FormTest {};

// "Save as CSV" to a FIFO whose reader keeps it open and reads nothing: the write waits for the
// reader, Escape ends it all the same, and the status line says how much went down the FIFO,
// which cannot be taken back. No error box: the user asked for it.
TEST_F(CancelBlockedSave, escapeEndsAWriteThatWaitsForAReaderAndTellsHowMuchWent) {
    open(page(bigPageHtml()));
    ASSERT_TRUE(errorBox.shown.empty());
    const std::string viewBefore = viewBytes();
    const std::string fifo = dir.file("links.csv");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    std::atomic<bool> asked = false;
    form.view().setStopPointSeen([&](Phase seen) {
        if (seen != Phase::Writing || asked.exchange(true)) {
            return;
        }
        QMetaObject::invokeMethod(
            &form,
            [this] {
                QApplication::postEvent(
                    form.Memo1, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
            },
            Qt::QueuedConnection);
        testing::waitFor([this] { return form.view().stopRequested(); });
    });
    saveAs(fifo);
    form.view().setStopPointSeen({});
    ::close(reader);

    EXPECT_TRUE(errorBox.shown.empty());
    EXPECT_TRUE(form.statusText().startsWith(QStringLiteral("Save cancelled: ")))
        << form.statusText().toStdString();
    EXPECT_TRUE(form.statusText().endsWith(
        QString::fromStdString(" had been written to " + fifo + ", which cannot be taken back")))
        << form.statusText().toStdString();
    EXPECT_EQ(form.StatusBar1->toolTip(), form.statusText())
        << "a long message cannot be read whole";
    EXPECT_EQ(viewBytes(), viewBefore);
    EXPECT_FALSE(form.commandRunning());
}

class InputDuringACommand : public FormTest {};

// Keys other than Escape wait for the command's end, and then go where they would have gone: a
// character typed during "Open HTML" lands in the new list, not in the old one being replaced.
TEST_F(InputDuringACommand, otherKeysWaitForTheCommandsEnd) {
    const std::string big = page(bigPageHtml());
    std::atomic<bool> typed = false;
    std::atomic<bool> delivered = false;
    form.view().setStopPointSeen([&](Phase seen) {
        if (seen == Phase::Reading && !typed.exchange(true)) {
            // Made on the window's thread, whose input devices the event names.
            QMetaObject::invokeMethod(
                &form,
                [&] {
                    QApplication::postEvent(
                        form.Memo1, new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier,
                                                  QStringLiteral("x")));
                    // Posted events are delivered in order: once this has run, the key has been
                    // through the window's event loop, and would be in the list if it did not
                    // wait.
                    QMetaObject::invokeMethod(
                        &form, [&] { delivered = true; }, Qt::QueuedConnection);
                },
                Qt::QueuedConnection);
            testing::waitFor([&] { return delivered.load(); });
        }
    });
    open(big);
    form.view().setStopPointSeen({});
    ASSERT_TRUE(delivered);
    QApplication::processEvents();
    const std::string list = viewBytes();
    ASSERT_GT(list.size(), 1'000'000U);
    EXPECT_EQ(list.substr(0, 4), "x<a ");
    EXPECT_TRUE(errorBox.shown.empty());
}

// Escape with no command running is the view's, as it always was: nothing is cancelled later.
TEST_F(InputDuringACommand, escapeBetweenCommandsCancelsNothing) {
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(form.Memo1, &escape);
    open(page("<a href=\"http://x/\">x</a>"));
    EXPECT_EQ(viewBytes(), "<a href=\"http://x/\">x</a><br>\r\n");
    EXPECT_TRUE(errorBox.shown.empty());
}

}  // namespace
}  // namespace quorvel
