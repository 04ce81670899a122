// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <filesystem>

#include "form_fixture.h"
#include "help_book.h"
#include "help_keys.h"

namespace quorvel {
namespace {

using testing::FormTest;

class FullHelp : public FormTest {
  protected:
    // Key presses reach an active window only, and there the focused control first.
    void activate() {
        QApplication::setActiveWindow(&form);
        form.Memo1->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), form.Memo1);
    }
    int shown() const { return help.window() ? help.window()->shownContext() : 0; }

    // F1 while the item is highlighted in its open menu (nullptr: the pointer over a separator).
    void menuHelp(QMenu* menu, QAction* highlighted, QAction* pointedAt = nullptr) {
        menu->popup(form.mapToGlobal(QPoint(10, 10)));
        if (pointedAt != nullptr) {
            QTest::mouseMove(menu, menu->actionGeometry(pointedAt).center());
        }
        menu->setActiveAction(highlighted);
        QTest::keyClick(menu, Qt::Key_F1);
    }
};

TEST_F(FullHelp, f1InTheViewShowsTheProgramsTopicAndLeavesTheKeyToTheView) {
    activate();
    form.view().setViewText("kept\r\n");
    QTest::keyClick(form.Memo1, Qt::Key_F1);
    ASSERT_NE(help.window(), nullptr);
    EXPECT_EQ(shown(), 100);
    EXPECT_TRUE(help.window()->isVisible());
    EXPECT_EQ(viewBytes(), "kept\r\n");

    // Other keys ask for nothing.
    help.quit();
    QTest::keyClick(form.Memo1, Qt::Key_F2);
    EXPECT_EQ(help.window(), nullptr);
}

TEST_F(FullHelp, f1OnAHighlightedMenuItemShowsItsTopicOrItsMenus) {
    struct Case {
        QMenu* menu;
        QAction* highlighted;
        QAction* pointedAt;
        int topic;
    };
    const Case cases[] = {
        {form.Options1, form.Sort1, nullptr, 600},
        {form.File1, form.OpenHTML1, nullptr, 200},
        {form.File1, form.ConverttoCSV1, nullptr, 300},
        {form.File1, form.SaveasCSV1, nullptr, 400},
        {form.File1, form.Close1, nullptr, 500},
        {form.File1, nullptr, form.N1, 200},  // a separator has no topic: its menu's
        {form.File1, nullptr, form.N2, 200},
        {form.N3, form.Contents1, nullptr, 100},
        {form.N3, form.About1, nullptr, 9999},
        {form.N3, nullptr, form.N4, 100},
    };
    for (const Case& c : cases) {
        menuHelp(c.menu, c.highlighted, c.pointedAt);
        EXPECT_EQ(shown(), c.topic) << c.menu->title().toStdString();
        EXPECT_FALSE(c.menu->isVisible());
    }
    // One help window served every request.
    EXPECT_EQ(form.findChildren<HelpWindow*>().size(), 0);  // it is not a child of the form
    EXPECT_NE(help.window(), nullptr);
}

TEST_F(FullHelp, f1OnAHighlightedMenuTitleShowsThatMenusTopic) {
    activate();
    // Alt alone puts the menu bar in keyboard mode on "File"; Right moves to "Options".
    QTest::keyClick(form.Memo1, Qt::Key_Alt);
    QWidget* keyboardOwner = QApplication::focusWidget();
    ASSERT_EQ(keyboardOwner, form.menuBar());
    QTest::keyClick(keyboardOwner, Qt::Key_Right);
    ASSERT_EQ(form.menuBar()->activeAction(), form.Options1->menuAction());
    QTest::keyClick(keyboardOwner, Qt::Key_F1);
    EXPECT_EQ(shown(), 600);
}

TEST_F(FullHelp, aboutShowsItsTopicAndContentsTheBookWithAnIndex) {
    form.About1->trigger();
    EXPECT_EQ(shown(), 9999);
    EXPECT_TRUE(help.window()->shownText().contains("Version " QUORVEL_VERSION));
    HelpWindow* const first = help.window();

    form.Contents1->trigger();
    EXPECT_EQ(help.window(), first);
    EXPECT_EQ(shown(), HelpWindow::kContents);
    for (const char* title : {"Opening a page", "Converting to CSV", "The Sort option"}) {
        EXPECT_TRUE(help.window()->shownText().contains(title)) << title;
    }

    QTest::keyClicks(help.window()->indexFilter(), "sort");
    ASSERT_GE(help.window()->indexList()->count(), 1);
    for (int row = 0; row < help.window()->indexList()->count(); ++row) {
        EXPECT_TRUE(
            help.window()->indexList()->item(row)->text().contains("sort", Qt::CaseInsensitive));
    }
    QTest::keyClick(help.window()->indexFilter(), Qt::Key_Return);
    EXPECT_EQ(shown(), 600);
    EXPECT_TRUE(errorBox.shown.empty());
}

// Escape closes the help window wherever its focus is, and so does Ctrl+W; the next request
// shows it again.
TEST_F(FullHelp, escapeOrCtrlWClosesTheHelpWindow) {
    struct Case {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    const Case cases[] = {
        {"Escape", Qt::Key_Escape, Qt::NoModifier},
        {"Ctrl+W", Qt::Key_W, Qt::ControlModifier},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        form.Contents1->trigger();
        ASSERT_TRUE(help.window()->isVisible());
        QTest::keyClick(help.window()->indexFilter(), c.key, c.modifiers);
        EXPECT_FALSE(help.window()->isVisible());
    }
    form.About1->trigger();
    EXPECT_TRUE(help.window()->isVisible());
    EXPECT_EQ(shown(), 9999);
}

TEST_F(FullHelp, helpWindowIsGoneWhenTheMainWindowCloses) {
    form.About1->trigger();
    ASSERT_NE(help.window(), nullptr);
    form.Close1->trigger();
    EXPECT_EQ(help.window(), nullptr);
    EXPECT_FALSE(form.isVisible());
}

class MissingHelpBook : public FormTest {
  protected:
    MissingHelpBook()
        : FormTest(kFullEdition, QStringLiteral("/usr/bin/HTML_Quorvel"),
                   QStringLiteral("/nonexistent/quorvel/help")) {}
};

TEST_F(MissingHelpBook, isReportedByTheHelpWindowAndTheProgramGoesOn) {
    form.Contents1->trigger();
    ASSERT_NE(help.window(), nullptr);
    EXPECT_EQ(help.window()->shownContext(), HelpWindow::kNotFound);
    EXPECT_EQ(help.window()->shownText(),
              "The help book was not found in /nonexistent/quorvel/help.");
    EXPECT_TRUE(errorBox.shown.empty());

    open(std::string(QUORVEL_FIXTURES) + "/page.html");
    EXPECT_EQ(form.statusText(), " Writing Line #: 10");
}

class PartialHelpBook : public FormTest {
  protected:
    PartialHelpBook()
        : FormTest(kFullEdition, QStringLiteral("/usr/bin/HTML_Quorvel"), bookWithTopic100()) {}
    static QString bookWithTopic100() {
        static testing::TempDir book;
        std::filesystem::copy_file(QUORVEL_HELP_BOOK "/100.html", book.file("100.html"),
                                   std::filesystem::copy_options::overwrite_existing);
        return QString::fromStdString(book.path().string());
    }
};

TEST_F(PartialHelpBook, missingTopicIsReportedByTheHelpWindow) {
    form.About1->trigger();
    EXPECT_EQ(help.window()->shownContext(), HelpWindow::kNotFound);
    EXPECT_TRUE(help.window()->shownText().endsWith("has no topic 9999."));
    form.Contents1->trigger();
    EXPECT_EQ(help.window()->shownContext(), HelpWindow::kContents);
}

class LeanHelp : public FormTest {
  protected:
    LeanHelp() : FormTest(kLeanEdition, QStringLiteral("/usr/bin/QuorvelProject1")) {}
};

TEST_F(LeanHelp, hasNoHelpAtAll) {
    QApplication::setActiveWindow(&form);
    form.Memo1->setFocus();
    QTest::keyClick(form.Memo1, Qt::Key_F1);
    form.Contents1->trigger();
    form.About1->trigger();
    form.File1->popup(form.mapToGlobal(QPoint(10, 10)));
    form.File1->setActiveAction(form.OpenHTML1);
    QTest::keyClick(form.File1, Qt::Key_F1);
    form.File1->hide();
    EXPECT_EQ(help.window(), nullptr);
    for (const QAction* action : {form.OpenHTML1, form.Contents1, form.About1}) {
        EXPECT_EQ(helpContextOf(action), 0);
    }
    EXPECT_TRUE(errorBox.shown.empty());
}

TEST(HelpBookFolder, isBesideTheProgramInTheBuildTreeElseTheInstalledDataFolder) {
    testing::TempDir prefix;
    std::filesystem::create_directories(prefix.path() / "bin");
    const QString bin = QString::fromStdString((prefix.path() / "bin").string());
    EXPECT_EQ(helpBookFolder(bin),
              QString::fromStdString((prefix.path() / "share/quorvel/help").string()));
    std::filesystem::create_directories(prefix.path() / "bin/help");
    EXPECT_EQ(helpBookFolder(bin), bin + "/help");
}

TEST(HelpBook, readsTitlesAndIndexFromTheTopics) {
    const HelpBook book(QStringLiteral(QUORVEL_HELP_BOOK));
    for (const int context : {100, 200, 300, 400, 500, 600, 9999}) {
        ASSERT_NE(book.topic(context), nullptr) << context;
        EXPECT_FALSE(book.topic(context)->title.isEmpty());
    }
    EXPECT_EQ(book.topic(600)->title, "The Sort option");
    const auto index = book.index();
    ASSERT_FALSE(index.empty());
    for (std::size_t i = 1; i < index.size(); ++i) {
        EXPECT_LE(QString::compare(index[i - 1].keyword, index[i].keyword, Qt::CaseInsensitive), 0);
    }
}

}  // namespace
}  // namespace quorvel
