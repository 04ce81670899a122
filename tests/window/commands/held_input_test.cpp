// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <qpa/qwindowsysteminterface.h>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointingDevice>
#include <QWindow>
#include <atomic>
#include <string>

#include <Qsci/qsciscintillabase.h>

#include "form_fixture.h"
#include "wait_for.h"

namespace quorvel {
namespace {

using testing::bigPageHtml;
using testing::FormTest;
using testing::readBytes;
using Phase = FormExtractView::Phase;
using Delivery = QWindowSystemInterface::SynchronousDelivery;

class HeldInputReplay : public FormTest {
  protected:
    // Input as the window system gives it, through the platform's path, where the pointer
    // device keeps one point that each new pointer event changes.
    void mouse(const QPoint& at, QEvent::Type type, ulong timestamp) {
        QWindow* window = form.windowHandle();
        const Qt::MouseButtons buttons =
            type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
        QWindowSystemInterface::handleMouseEvent<Delivery>(
            window, timestamp, at, window->mapToGlobal(at), buttons, Qt::LeftButton, type);
    }
    void key(int key, const QString& text, ulong timestamp) {
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QWindowSystemInterface::handleKeyEvent<Delivery>(form.windowHandle(), timestamp, type,
                                                             key, Qt::NoModifier, text);
        }
    }
    // Runs make on the window's thread at the first stop point of the page's reading, and holds
    // the command there until it has run.
    void duringTheReading(const std::function<void()>& make) {
        reached_ = false;
        made_ = false;
        form.view().setStopPointSeen([this, make](Phase seen) {
            if (seen != Phase::Reading || reached_.exchange(true)) {
                return;
            }
            QMetaObject::invokeMethod(
                &form,
                [this, make] {
                    make();
                    made_ = true;
                },
                Qt::QueuedConnection);
            testing::waitFor([this] { return made_.load(); });
        });
    }
    std::atomic<bool> reached_ = false;
    std::atomic<bool> made_ = false;
};

// A click in the view whose press and release carry one timestamp (a touchpad's tap, a remote
// desktop's click), two letters typed, and a click on the "File" menu's title, all made while
// "Open HTML" replaces the list: once the command ends, the letters are in the new list where the
// click put the caret, nothing else of it changed, nothing selected, and the menu is open.
TEST_F(HeldInputReplay, aClickTypingAndAMenuClickAreAppliedAsMadeOnceTheCommandEnds) {
    open(page("<a href=\"http://x/\">x</a><p><a>y</a>"));
    ASSERT_TRUE(errorBox.shown.empty());
    const std::string big = page(bigPageHtml());
    const auto pointOf = [this](long position) {
        const auto x =
            form.Memo1->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, position);
        const auto y =
            form.Memo1->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, position);
        return form.Memo1->viewport()->mapTo(&form, QPoint(int(x) + 1, int(y) + 2));
    };
    const QPoint inView = pointOf(3);
    const QRect title = form.menuBar()->actionGeometry(form.File1->menuAction());
    const QPoint onFile = form.menuBar()->mapTo(&form, title.center());

    duringTheReading([&] {
        // Far from any earlier click in time, so that none makes a double click.
        ulong time = 100'000'000;
        mouse(inView, QEvent::MouseButtonPress, time);
        mouse(inView, QEvent::MouseButtonRelease, time);
        key(Qt::Key_H, QStringLiteral("H"), ++time);
        key(Qt::Key_I, QStringLiteral("i"), ++time);
        mouse(onFile, QEvent::MouseButtonPress, ++time);
        mouse(onFile, QEvent::MouseButtonRelease, time);
    });
    open(big);
    form.view().setStopPointSeen({});
    ASSERT_TRUE(made_);
    QApplication::processEvents();  // the replay

    EXPECT_TRUE(form.File1->isVisible()) << "the File menu is not open";
    form.File1->close();
    EXPECT_FALSE(form.Memo1->hasSelectedText());
    std::string list = viewBytes();
    ASSERT_GT(list.size(), 1'000'000U);
    EXPECT_EQ(list.find("Hi"), 3U);
    list.erase(list.find("Hi"), 2);
    EXPECT_TRUE(list == readBytes("urlsave.txt")) << "more of the list changed than was typed";
    EXPECT_TRUE(errorBox.shown.empty());
}

// A mouse unplugged during the command: its held click still lands, as a click of the mouse that
// remains, and the letter typed after it goes where the click put the caret.
TEST_F(HeldInputReplay, aClickFromAMouseUnpluggedMeanwhileStillLands) {
    open(page("<a href=\"http://x/\">x</a><p><a>y</a>"));
    const std::string big = page(bigPageHtml());
    const long x = form.Memo1->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, 3L);
    const long y = form.Memo1->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, 3L);
    const QPoint inView = form.Memo1->viewport()->mapTo(&form, QPoint(int(x) + 1, int(y) + 2));

    auto* unplugged = new QPointingDevice(
        QStringLiteral("unplugged mouse"), 4242, QInputDevice::DeviceType::Mouse,
        QPointingDevice::PointerType::Generic, QInputDevice::Capability::Position, 1, 3);
    QWindowSystemInterface::registerInputDevice(unplugged);
    duringTheReading([&] {
        QWindow* window = form.windowHandle();
        const QPoint global = window->mapToGlobal(inView);
        ulong time = 200'000'000;
        QWindowSystemInterface::handleMouseEvent<Delivery>(window, time, unplugged, inView, global,
                                                           Qt::LeftButton, Qt::LeftButton,
                                                           QEvent::MouseButtonPress);
        QWindowSystemInterface::handleMouseEvent<Delivery>(window, ++time, unplugged, inView,
                                                           global, Qt::NoButton, Qt::LeftButton,
                                                           QEvent::MouseButtonRelease);
        key(Qt::Key_Z, QStringLiteral("z"), ++time);
        delete unplugged;
    });
    open(big);
    form.view().setStopPointSeen({});
    ASSERT_TRUE(made_);
    QApplication::processEvents();  // the replay

    std::string list = viewBytes();
    EXPECT_EQ(list.find('z'), 3U);
    list.erase(3, 1);
    EXPECT_TRUE(list == readBytes("urlsave.txt")) << "more of the list changed than was typed";
}

}  // namespace
}  // namespace quorvel
