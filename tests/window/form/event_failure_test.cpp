// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QEvent>
#include <new>

#include "exceptions.h"
#include "form_fixture.h"
#include "wait_for.h"

namespace quorvel {
namespace {

constexpr const char* kPage = "<a href=\"http://one.example/\">one</a>\n<a>two</a>";
constexpr const char* kList = "<a href=\"http://one.example/\">one</a><br>\r\n<a>two</a><br>\r\n";

// Raises the error it is given the first time its object gets an event of the type.
class FailingHandler : public QObject {
  public:
    FailingHandler(QEvent::Type type, std::function<void()> raise)
        : type_(type), raise_(std::move(raise)) {}
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() == type_ && !raised_) {
            raised_ = true;
            raise_();
        }
        return false;
    }
    bool raised() const { return raised_; }

  private:
    QEvent::Type type_;
    std::function<void()> raise_;
    bool raised_ = false;
};

class EventFailure : public testing::FormTest {
  protected:
    void SetUp() override {
        open(page(kPage));
        ASSERT_TRUE(errorBox.shown.empty());
        ASSERT_EQ(viewBytes(), kList);
    }
    bool boxShown() {
        return testing::waitFor([this] {
            QApplication::processEvents();
            return !errorBox.shown.empty();
        });
    }
};

// An error escaping an event handler is told in the error box, as a command's would be, and the
// program goes on with everything as it was.
TEST_F(EventFailure, isShownInTheErrorBoxAndTheProgramGoesOn) {
    FailingHandler failing(QEvent::User, [] { throw Exception("The handler failed"); });
    form.Memo1->installEventFilter(&failing);
    QApplication::postEvent(form.Memo1, new QEvent(QEvent::User));
    ASSERT_TRUE(boxShown());
    ASSERT_TRUE(failing.raised());
    ASSERT_EQ(errorBox.shown.size(), 1u);
    EXPECT_EQ(errorBox.shown[0].caption, "Html_quorvel");
    EXPECT_EQ(errorBox.shown[0].text, "The handler failed.");
    EXPECT_EQ(errorBox.shown[0].viewBehind, kList);
    EXPECT_EQ(viewBytes(), kList);
    form.Memo1->removeEventFilter(&failing);

    // And the next command runs as ever.
    open(page("<a href=\"http://two.example/\">two</a>"));
    EXPECT_EQ(errorBox.shown.size(), 1u);
    EXPECT_EQ(viewBytes(), "<a href=\"http://two.example/\">two</a><br>\r\n");
}

// A list the view fails to paint would fail at every paint after: it is taken away, the view is
// left empty and painting, and the failure is told.
TEST_F(EventFailure, inThePaintOfTheViewEmptiesTheViewAndIsTold) {
    FailingHandler failing(QEvent::Paint, [] { throw std::bad_alloc(); });
    form.Memo1->viewport()->installEventFilter(&failing);
    form.Memo1->viewport()->repaint();
    ASSERT_TRUE(boxShown());
    ASSERT_EQ(errorBox.shown.size(), 1u);
    EXPECT_EQ(errorBox.shown[0].text, "Out of memory.");
    EXPECT_EQ(errorBox.shown[0].viewBehind, "");
    EXPECT_EQ(viewBytes(), "");
    form.Memo1->viewport()->repaint();
    QApplication::processEvents();
    EXPECT_EQ(errorBox.shown.size(), 1u);
    form.Memo1->viewport()->removeEventFilter(&failing);

    open(page(kPage));
    EXPECT_EQ(errorBox.shown.size(), 1u);
    EXPECT_EQ(viewBytes(), kList);
}

}  // namespace
}  // namespace quorvel
