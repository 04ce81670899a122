// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Qt's own file dialog, driven as a user drives it: the folder on show, a row clicked or
// double-clicked, the name box, the filter box. Names are bytes, so the files are made with
// the bytes a Latin-1 disk gives them.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "file_chooser.h"
#include "file_name.h"
#include "temp_dir.h"
#include "wait_for.h"

namespace quorvel {
namespace {

using testing::TempDir;

const FileDialog openPage{
    FileDialog::Mode::Open, {"HTML Files (*.html *.htm)", "All Files (*)"}, "HTML", {}};
const FileDialog saveList{FileDialog::Mode::Save, {"CSV Files (*.csv)"}, "csv", {}};

bool settles(const std::function<bool()>& state) {
    return testing::waitFor([&] {
        QApplication::processEvents();
        return state();
    });
}

class RealFileDialog : public ::testing::Test {
  protected:
    RealFileDialog() {
        testing::writeBytes(dir.file("caf\xE9.html"), "<a>latin-1</a>");
        testing::writeBytes(dir.file("plain.html"), "<a>plain</a>");
        testing::writeBytes(dir.file("caf\xE9.txt"), "not a page");
        testing::writeBytes(dir.file(".hidden-\xE9.html"), "hidden");
    }

    // Shows the dialog on the test folder and lets the user act once its rows are listed;
    // returns what the dialog returned.
    std::optional<QString> choose(const FileDialog& dialog,
                                  const std::function<void(QFileDialog&)>& user) {
        return choose(dialog, latin1Shown, user);
    }
    std::optional<QString> choose(const FileDialog& dialog, const QString& listed,
                                  const std::function<void(QFileDialog&)>& user) {
        QTimer::singleShot(0, [&] {
            ASSERT_TRUE(settles([] {
                return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()) != nullptr;
            }));
            auto& box = *qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            // Active, so that a click gives the view the focus, as on a desktop.
            box.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&box, 120'000));
            box.setDirectory(QString::fromStdString(dir.path().string()));
            box.setViewMode(viewMode);
            view = box.findChild<QAbstractItemView*>(viewMode == QFileDialog::List ? "listView"
                                                                                   : "treeView");
            // A dialog the user's acts did not close would hang the test: it fails instead.
            QTimer::singleShot(std::chrono::minutes(2), &box, [&box] {
                ADD_FAILURE() << "the dialog stayed open";
                box.reject();
            });
            ASSERT_TRUE(settles([&] { return shownNames().contains(listed); }));
            user(box);
        });
        return QtFileChooser().choose(nullptr, dialog);
    }

    QStringList shownNames() const {
        QStringList names;
        const QModelIndex folder = view->rootIndex();
        for (int row = 0; row < view->model()->rowCount(folder); ++row) {
            names << view->model()->index(row, 0, folder).data().toString();
        }
        return names;
    }
    QModelIndex rowShown(const QString& name) const {
        const QModelIndex folder = view->rootIndex();
        for (int row = 0; row < view->model()->rowCount(folder); ++row) {
            const QModelIndex index = view->model()->index(row, 0, folder);
            if (index.data().toString() == name) {
                return index;
            }
        }
        return {};
    }
    QPoint placeOf(const QString& name) const { return view->visualRect(rowShown(name)).center(); }
    // A click on a row; the view takes the focus first, as a real click gives it (the test's
    // click does not), and the dialog names the row only when the name box has no focus.
    void click(const QString& name) const {
        view->setFocus(Qt::MouseFocusReason);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, placeOf(name));
    }
    static void press(QFileDialog& box, QDialogButtonBox::StandardButton which) {
        box.findChild<QDialogButtonBox*>("buttonBox")->button(which)->click();
    }

    static std::string returned(const std::optional<QString>& chosen) {
        return chosen ? fileNameBytes(*chosen) : "(cancelled)";
    }

    TempDir dir;
    QFileDialog::ViewMode viewMode = QFileDialog::List;  // the dialog's two views of a folder
    QAbstractItemView* view = nullptr;
    const QString latin1Shown = QString::fromUtf8("caf\xEF\xBF\xBD.html");  // U+FFFD for E9
};

TEST_F(RealFileDialog, listsANameThatIsNotUtf8AndOpensItOnADoubleClick) {
    for (const auto mode : {QFileDialog::List, QFileDialog::Detail}) {
        SCOPED_TRACE(mode == QFileDialog::List ? "the list" : "the details");
        viewMode = mode;
        const auto chosen = choose(openPage, [&](QFileDialog&) {
            EXPECT_TRUE(shownNames().contains(latin1Shown));
            // The filter and the hidden files' rule hold for it as for the others.
            EXPECT_FALSE(shownNames().contains(QString::fromUtf8("caf\xEF\xBF\xBD.txt")));
            EXPECT_FALSE(shownNames().contains(QString::fromUtf8(".hidden-\xEF\xBF\xBD.html")));
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, placeOf(latin1Shown));
        });
        EXPECT_EQ(returned(chosen), dir.file("caf\xE9.html"));
    }
}

TEST_F(RealFileDialog, aClickPutsTheNameInTheBoxAndOpenTakesIt) {
    for (const auto mode : {QFileDialog::List, QFileDialog::Detail}) {
        SCOPED_TRACE(mode == QFileDialog::List ? "the list" : "the details");
        for (const bool byEnter : {false, true}) {
            SCOPED_TRACE(byEnter ? "Enter on the row" : "the Open button");
            viewMode = mode;
            const auto chosen = choose(openPage, [&](QFileDialog& box) {
                click(latin1Shown);
                const QString inBox = box.findChild<QLineEdit*>("fileNameEdit")->text();
                EXPECT_EQ(fileNameBytes(inBox), "caf\xE9.html");
                if (byEnter) {
                    QTest::keyClick(view, Qt::Key_Return);
                } else {
                    press(box, QDialogButtonBox::Open);
                }
            });
            EXPECT_EQ(returned(chosen), dir.file("caf\xE9.html"));
        }
    }
}

TEST_F(RealFileDialog, anotherFilterListsTheFilesItLetsThrough) {
    const auto chosen = choose(openPage, [&](QFileDialog& box) {
        auto* filters = box.findChild<QComboBox*>("fileTypeCombo");
        QTest::keyClick(filters, Qt::Key_Down);  // the next filter, as a user chooses it
        ASSERT_TRUE(settles(
            [&] { return shownNames().contains(QString::fromUtf8("caf\xEF\xBF\xBD.txt")); }));
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {},
                           placeOf(QString::fromUtf8("caf\xEF\xBF\xBD.txt")));
    });
    EXPECT_EQ(returned(chosen), dir.file("caf\xE9.txt"));
}

TEST_F(RealFileDialog, theSaveDialogReturnsAnExistingNameThatIsNotUtf8) {
    testing::writeBytes(dir.file("d\xE9j\xE0.csv"), "old");
    const QString shown = QString::fromUtf8("d\xEF\xBF\xBDj\xEF\xBF\xBD.csv");
    const auto chosen = choose(saveList, shown, [&](QFileDialog& box) {
        click(shown);
        press(box, QDialogButtonBox::Save);
    });
    EXPECT_EQ(returned(chosen), dir.file("d\xE9j\xE0.csv"));
}

TEST_F(RealFileDialog, cancelReturnsNothing) {
    const auto chosen = choose(openPage, [&](QFileDialog& box) {
        click(latin1Shown);
        press(box, QDialogButtonBox::Cancel);
    });
    EXPECT_EQ(returned(chosen), "(cancelled)");
}

}  // namespace
}  // namespace quorvel
