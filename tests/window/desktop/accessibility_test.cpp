// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <string>
#include <vector>

#include "form_fixture.h"

namespace quorvel {
namespace {

using testing::FormTest;

// What a screen reader would have been told: each event the window raised, as it stood when
// raised.
struct Heard {
    QAccessible::Event type;
    QObject* object;      // the object the interface stands for
    QString inserted;     // a text change's new text
    QString removed;      // and the text it replaced
    QString name;         // the interface's name
    bool checkedChanged;  // a state change's
    bool checked;         // the interface's state then
};
std::vector<Heard>& heard() {
    static std::vector<Heard> events;
    return events;
}
void listen(QAccessibleEvent* event) {
    QAccessibleInterface* iface = event->accessibleInterface();
    Heard h{event->type(), iface != nullptr ? iface->object() : nullptr, {}, {}, {}, false, false};
    if (iface != nullptr) {
        h.name = iface->text(QAccessible::Name);
        h.checked = iface->state().checked;
    }
    if (event->type() == QAccessible::TextUpdated) {
        const auto* update = static_cast<QAccessibleTextUpdateEvent*>(event);
        h.inserted = update->textInserted();
        h.removed = update->textRemoved();
    } else if (event->type() == QAccessible::StateChanged) {
        h.checkedChanged =
            static_cast<QAccessibleStateChangeEvent*>(event)->changedStates().checked;
    }
    heard().push_back(h);
}

// Offscreen, nothing listens, so Qt raises no events: the test listens as a screen reader's
// bridge would.
class ScreenReader : public FormTest {
  protected:
    void SetUp() override {
        heard().clear();
        QAccessible::installUpdateHandler(listen);
        QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(true);
    }
    void TearDown() override {
        QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(false);
        QAccessible::installUpdateHandler(nullptr);
        FormTest::TearDown();
    }
    static std::vector<Heard> heardOf(QObject* object, QAccessible::Event type) {
        std::vector<Heard> found;
        for (const Heard& h : heard()) {
            if (h.object == object && h.type == type) {
                found.push_back(h);
            }
        }
        return found;
    }
    static QAccessibleInterface* of(QObject* object) {
        return QAccessible::queryAccessibleInterface(object);
    }
};

TEST_F(ScreenReader, theViewAndTheStatusLineHaveNames) {
    EXPECT_EQ(of(form.Memo1)->text(QAccessible::Name), "Links");
    EXPECT_EQ(of(form.Memo1)->role(), QAccessible::EditableText);
    EXPECT_EQ(of(form.statusBar())->text(QAccessible::Name), "Status line");
    EXPECT_EQ(of(form.statusBar())->role(), QAccessible::StatusBar);
    open(page("<a href=\"http://x/\">x</a>"));
    EXPECT_EQ(of(form.StatusBar1)->role(), QAccessible::Notification);
    EXPECT_EQ(of(form.StatusBar1)->text(QAccessible::Name), form.statusText());
    EXPECT_EQ(of(form.StatusBar1)->parent()->object(), form.statusBar());
}

TEST_F(ScreenReader, openAndConvertTellThatTheListWasReplaced) {
    open(page("<a href=\"http://x/\">x</a><a href=\"http://y/\">y</a>"));
    const QString list = QString::fromStdString(viewBytes());
    std::vector<Heard> changes = heardOf(form.Memo1, QAccessible::TextUpdated);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].inserted, list);
    EXPECT_EQ(changes[0].removed, "");

    heard().clear();
    form.ConverttoCSV1->trigger();
    changes = heardOf(form.Memo1, QAccessible::TextUpdated);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].removed, list);
    EXPECT_EQ(changes[0].inserted, "http://x/ , x\r\nhttp://y/ , y\r\n");
    EXPECT_EQ(heardOf(form.Memo1, QAccessible::TextCaretMoved).size(), 1u);
}

TEST_F(ScreenReader, aBigListsChangeCarriesItsStartCutBetweenCharacters) {
    std::string big;
    for (int line = 0; line < 100000; ++line) {
        big += "<a>中文</a><br>\r\n";  // three bytes a character: a cut can fall inside one
    }
    form.view().setViewText(big);
    const std::vector<Heard> changes = heardOf(form.Memo1, QAccessible::TextUpdated);
    ASSERT_EQ(changes.size(), 1u);
    const QString inserted = changes[0].inserted;
    EXPECT_GT(inserted.size(), 1000);
    EXPECT_LE(inserted.toUtf8().size(), 4096);
    EXPECT_TRUE(QString::fromStdString(big).startsWith(inserted))
        << "the start is not the text's own: a character was cut";
}

TEST_F(ScreenReader, aCommandsResultInTheStatusLineIsAnnounced) {
    open(page("<a href=\"http://x/\">x</a>"));
    form.ConverttoCSV1->trigger();
    const std::vector<Heard> shown = heardOf(form.StatusBar1, QAccessible::ObjectShow);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].name, "Found 1 valid links.");

    heard().clear();
    open(std::nullopt);  // a cancelled dialog: the status line says nothing new
    EXPECT_TRUE(heardOf(form.StatusBar1, QAccessible::ObjectShow).empty());
}

TEST_F(ScreenReader, sortIsACheckableItemOfItsMenuAndTellsWhenItFlips) {
    QAccessibleInterface* menu = of(form.Options1);
    ASSERT_EQ(menu->childCount(), 1);
    QAccessibleInterface* sort = menu->child(0);
    ASSERT_NE(sort, nullptr);
    EXPECT_EQ(sort->object(), form.Sort1);
    EXPECT_EQ(sort->role(), QAccessible::CheckBox);
    EXPECT_EQ(sort->text(QAccessible::Name), "Sort");
    EXPECT_TRUE(sort->state().checkable);
    EXPECT_FALSE(sort->state().checked);
    // Where it is: in the Options menu, which the menu bar's "Options" opens.
    EXPECT_EQ(menu->indexOfChild(sort), 0);
    EXPECT_EQ(sort->parent()->object(), form.Options1);
    EXPECT_EQ(menu->parent()->object(), form.Options1->menuAction());
    EXPECT_EQ(menu->parent()->child(0)->object(), form.Options1);

    form.Sort1->trigger();
    EXPECT_TRUE(sort->state().checked);
    form.Sort1->trigger();
    const std::vector<Heard> flips = heardOf(form.Sort1, QAccessible::StateChanged);
    ASSERT_EQ(flips.size(), 2u);
    EXPECT_TRUE(flips[0].checkedChanged && flips[0].checked);
    EXPECT_TRUE(flips[1].checkedChanged && !flips[1].checked);
    // Its action toggles it, as checking it from the menu does.
    ASSERT_NE(sort->actionInterface(), nullptr);
    sort->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(form.Sort1->isChecked());
}

TEST_F(ScreenReader, theOtherMenusKeepQtsOwnItems) {
    QAccessibleInterface* file = of(form.File1);
    ASSERT_EQ(file->childCount(), 6);
    EXPECT_EQ(file->child(0)->role(), QAccessible::MenuItem);
    EXPECT_EQ(file->child(0)->text(QAccessible::Name), "Open HTML");
    EXPECT_EQ(file->child(1)->role(), QAccessible::Separator);
}

}  // namespace
}  // namespace quorvel
