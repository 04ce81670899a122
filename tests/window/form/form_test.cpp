// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <Qsci/qsciscintilla.h>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QTest>
#include <filesystem>
#include <vector>

#include "form_fixture.h"

namespace quorvel {
namespace {

using testing::FormTest;
using testing::readBytes;
using testing::writeBytes;
namespace fs = std::filesystem;

// Drives the main window through its menu actions, with the file dialogs and the error box
// answered by the fixture, and compares the view, the status line and the files written byte by
// byte. The commands form a chain: opening a page puts its records in the view and in urlsave.txt,
// converting reads that file and not the view, and saving writes what the view holds. Tests for
// the full and the lean edition run the same chain where the editions differ. The last two tests
// check the text and the caption of error boxes without a window.
std::string fixture(const char* name) {
    return readBytes(std::string(QUORVEL_FIXTURES) + "/" + name);
}
// The path itself, for tests that open the page where it lies, while fixture() gives the bytes to
// compare with.
std::string fixturePath(const char* name) {
    return std::string(QUORVEL_FIXTURES) + "/" + name;
}

// Each menu's entries as captions, "-" for a separator, with no shortcut anywhere.
QStringList entriesOf(const QMenu* menu) {
    QStringList entries;
    for (const QAction* action : menu->actions()) {
        entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
        // A shortcut is reported as a failure on the spot, but the list is still completed, so the
        // caller's comparison runs as well.
        EXPECT_TRUE(action->shortcut().isEmpty()) << action->text().toStdString();
    }
    return entries;
}

QStringList menuBarOf(TForm1& form) {
    QStringList titles;
    for (const QAction* action : form.menuBar()->actions()) {
        titles << action->text();
    }
    return titles;
}

using testing::typeText;

class FullEdition : public FormTest {};
// The program path matters as well as the edition: the error box takes its caption from the
// executable's name, here "Quorvelproject1".
class LeanEdition : public FormTest {
  protected:
    LeanEdition() : FormTest(kLeanEdition, QStringLiteral("/opt/quorvel/QuorvelProject1")) {}
};

// The full edition opens in the centre of the whole screen, with an empty view ready for typing,
// where the lean one opens at a fixed place. The sizes include the window's frame.
TEST_F(FullEdition, windowAndMenuAreTheFullEditions) {
    EXPECT_EQ(form.windowTitle(), " HTML Quorvel");
    EXPECT_EQ(menuBarOf(form), (QStringList{"&File", "&Options", "?"}));
    EXPECT_EQ(entriesOf(form.File1),
              (QStringList{"&Open HTML", "-", "Convert &to CSV", "&Save as CSV", "-", "&Close"}));
    EXPECT_EQ(entriesOf(form.Options1), (QStringList{"&Sort"}));
    EXPECT_EQ(entriesOf(form.N3), (QStringList{"&Contents", "-", "&About"}));
    EXPECT_TRUE(form.Sort1->isCheckable());
    EXPECT_FALSE(form.Sort1->isChecked());
    EXPECT_EQ(form.statusText(), "");
    EXPECT_EQ(viewBytes(), "");
    EXPECT_TRUE(viewHasFocus());
    EXPECT_EQ(form.frameGeometry().size(), QSize(480, 367));
    // Measured against the whole screen, not the part left free by panels.
    EXPECT_EQ(form.frameGeometry().center(), form.screen()->geometry().center());
    EXPECT_FALSE(form.Memo1->isReadOnly());
    EXPECT_EQ(form.Memo1->wrapMode(), QsciScintilla::WrapNone);
}

TEST_F(LeanEdition, windowAndMenuAreTheLeanEditions) {
    EXPECT_EQ(form.windowTitle(), " Quorvel");
    EXPECT_EQ(menuBarOf(form), (QStringList{"&File", "?"}));
    EXPECT_EQ(entriesOf(form.File1),
              (QStringList{"&Open HTML", "-", "Convert &to CSV", "&Save as CSV", "-", "&Close"}));
    EXPECT_EQ(entriesOf(form.N3), (QStringList{"&Contents", "-", "&About"}));
    // The lean edition has no Sort action at all, so code shared by both editions must test this
    // pointer before using it.
    EXPECT_EQ(form.Sort1, nullptr);
    EXPECT_EQ(form.pos(), QPoint(245, 154));
    EXPECT_EQ(form.frameGeometry().size(), QSize(480, 367));
}

// The entries are in the menu and can be triggered, but bring up no box and no dialog, and leave
// the text and the window as they were.
TEST_F(LeanEdition, contentsAndAboutDoNothing) {
    form.view().setViewText("kept\r\n");
    form.Contents1->trigger();
    form.About1->trigger();
    EXPECT_TRUE(errorBox.shown.empty());
    EXPECT_TRUE(chooser.shown.empty());
    EXPECT_EQ(viewBytes(), "kept\r\n");
    EXPECT_TRUE(form.isVisible());
}

// The whole path in each edition: page to records, records to link lines, link lines to a file
// named without an extension.
TEST_F(FullEdition, openConvertAndSaveGiveTheExpectedBytes) {
    open(fixturePath("page.html"));
    EXPECT_EQ(viewBytes(), fixture("urlsave.txt"));
    EXPECT_EQ(readBytes("urlsave.txt"), fixture("urlsave.txt"));
    // The status of the last record stays after the command ends: 10 stands for the tenth line
    // written.
    EXPECT_EQ(form.statusText(), " Writing Line #: 10");
    EXPECT_TRUE(viewHasFocus());

    // Opening has just given the view the focus, so it is taken away again to show that converting
    // gives it back too.
    form.Memo1->clearFocus();
    form.ConverttoCSV1->trigger();
    EXPECT_EQ(viewBytes(), fixture("links_full.csv"));
    EXPECT_EQ(form.statusText(), "Found 6 valid links.");
    EXPECT_TRUE(viewHasFocus());

    // The name has no extension, so the list is saved as links.csv. Saving leaves the status of
    // the conversion in place.
    saveAs(dir.file("links"));
    EXPECT_EQ(readBytes(dir.file("links.csv")), fixture("links_full.csv"));
    EXPECT_EQ(form.statusText(), "Found 6 valid links.");
    EXPECT_TRUE(errorBox.shown.empty());
}

TEST_F(LeanEdition, openConvertAndSaveGiveTheExpectedBytes) {
    open(fixturePath("page.html"));
    // Both editions write the same working file from the same page; they part only at the
    // conversion, which has its own expected list for each.
    EXPECT_EQ(readBytes("urlsave.txt"), fixture("urlsave.txt"));
    form.ConverttoCSV1->trigger();
    EXPECT_EQ(viewBytes(), fixture("links_lean.csv"));
    saveAs(dir.file("links.txt"));  // an extension of its own is kept
    EXPECT_EQ(readBytes(dir.file("links.txt")), fixture("links_lean.csv"));
    EXPECT_TRUE(errorBox.shown.empty());
}

// Names are bytes: a page and a list named in Latin-1 are read and written under those bytes,
// and a name typed without its extension still finds the page.
TEST_F(FullEdition, namesThatAreNotUtf8AreOpenedAndSavedUnderTheirBytes) {
    writeBytes(dir.file("caf\xE9.html"), "<a href=\"http://x/\">caf\xE9</a>");
    // The dialog has to complete the name with ".html" without disturbing the byte 0xE9, as the
    // check of its FileName at the end confirms.
    open(dir.file("caf\xE9"));
    EXPECT_EQ(viewBytes(), "<a href=\"http://x/\">caf\xE9</a><br>\r\n");
    form.ConverttoCSV1->trigger();
    saveAs(dir.file("d\xE9j\xE0"));
    EXPECT_EQ(readBytes(dir.file("d\xE9j\xE0.csv")), viewBytes());
    EXPECT_TRUE(errorBox.shown.empty());
    EXPECT_EQ(fileNameBytes(form.OpenDialog1.FileName), dir.file("caf\xE9.html"));
}

// The option is read at each opening: the same page gives a, B, c while it is on and the page's
// own order c, B, a once it is off. Switching it does not reorder a list already shown.
TEST_F(FullEdition, sortOptionTogglesAndOrdersTheRecords) {
    const std::string html = page("<a>c</a><a>B</a><a>a</a>");
    form.Sort1->trigger();
    EXPECT_TRUE(form.Sort1->isChecked());
    open(html);
    EXPECT_EQ(viewBytes(), "<a>a</a><br>\r\n<a>B</a><br>\r\n<a>c</a><br>\r\n");
    EXPECT_EQ(readBytes("urlsave.txt"), viewBytes());

    form.Sort1->trigger();
    EXPECT_FALSE(form.Sort1->isChecked());
    open(html);
    EXPECT_EQ(viewBytes(), "<a>c</a><br>\r\n<a>B</a><br>\r\n<a>a</a><br>\r\n");
}

TEST_F(FullEdition, cancellingTheOpenDialogChangesNothingButTheFocus) {
    form.view().setViewText("the user's list\r\n");
    // An earlier working file, which a cancelled opening must neither empty nor replace.
    writeBytes("urlsave.txt", "earlier\r\n");
    form.Memo1->clearFocus();
    open(std::nullopt);
    EXPECT_EQ(viewBytes(), "the user's list\r\n");
    EXPECT_EQ(readBytes("urlsave.txt"), "earlier\r\n");
    // Cancelling gives the focus back to the view, whereas a page that cannot be opened leaves it
    // where it was.
    EXPECT_TRUE(viewHasFocus());
    EXPECT_TRUE(errorBox.shown.empty());
}

TEST_F(FullEdition, cancellingTheSaveDialogWritesNothing) {
    form.view().setViewText("x\r\n");
    saveAs(std::nullopt);
    // An iterator over an empty folder equals the end iterator, so a file of any name left in the
    // folder fails the check.
    EXPECT_EQ(fs::directory_iterator(dir.path()), fs::directory_iterator());
}

TEST_F(FullEdition, missingPageIsShownAndLeavesTheViewAndFocusAlone) {
    form.view().setViewText("the user's list\r\n");
    form.Memo1->clearFocus();
    const std::string missing = dir.file("missing.html");
    open(missing);
    // Asserted because the lines below read the first box, which must exist.
    ASSERT_EQ(errorBox.shown.size(), 1u);
    EXPECT_EQ(errorBox.shown[0].caption, "Html_quorvel");
    EXPECT_EQ(errorBox.shown[0].text, QString::fromStdString("Cannot open file " + missing + "."));
    EXPECT_EQ(viewBytes(), "the user's list\r\n");
    EXPECT_FALSE(viewHasFocus());
    EXPECT_TRUE(form.isVisible());

    open(fixturePath("page.html"));  // the program goes on
    EXPECT_EQ(viewBytes(), fixture("urlsave.txt"));
}

// Converting reads urlsave.txt from the current directory, and no page has been opened here to
// write it. The command fails before it touches the view or the status.
TEST_F(LeanEdition, missingWorkingFileIsShownAndLeavesTheViewAlone) {
    form.view().setViewText("the user's list\r\n");
    form.ConverttoCSV1->trigger();
    ASSERT_EQ(errorBox.shown.size(), 1u);
    EXPECT_EQ(errorBox.shown[0].caption, "Quorvelproject1");
    EXPECT_EQ(errorBox.shown[0].text, "Cannot open file urlsave.txt.");
    EXPECT_EQ(viewBytes(), "the user's list\r\n");
    EXPECT_EQ(form.statusText(), "");
}

TEST_F(FullEdition, unwritableCurrentDirectoryKeepsTheRecordsInTheView) {
    const std::string html = page("<a>x</a>");
    const fs::path folder = dir.unwritableFolder();
    // The working file is named without a folder, so making this folder the current one causes its
    // creation to fail, while the page is still found by its full path.
    testing::CurrentDirectory inLocked(folder);
    open(html);
    ASSERT_EQ(errorBox.shown.size(), 1u);
    EXPECT_EQ(errorBox.shown[0].text, "Cannot create file urlsave.txt.");
    // The box comes up over the command's results.
    EXPECT_EQ(errorBox.shown[0].viewBehind, "<a>x</a><br>\r\n");
    // The status already counts the one record when the box appears, so the failure is reported
    // after the records are shown, not in place of them.
    EXPECT_EQ(errorBox.shown[0].statusBehind, " Writing Line #: 1");
    EXPECT_EQ(viewBytes(), "<a>x</a><br>\r\n");
    EXPECT_EQ(form.Memo1->text(), "<a>x</a><br>\r\n");  // shown, not only kept
    EXPECT_EQ(form.statusText(), " Writing Line #: 1");
}

// A name typed without an extension gets the dialog's in upper case, as the dialogs were made;
// Linux names tell case apart, so the file the user meant is the one whose extension differs
// only in case.
TEST_F(FullEdition, aNameTypedWithoutExtensionFindsTheFileWhoseExtensionDiffersInCase) {
    struct Case {
        const char* name;
        std::vector<const char*> files;
        const char* opened;  // nullptr: nothing found
    };
    const Case cases[] = {
        {"lower case", {"page.html"}, "page.html"},
        {"mixed case", {"page.Html"}, "page.Html"},
        {"lower case first among several", {"page.Html", "page.html", "page.hTML"}, "page.html"},
        {"as given when it exists", {"page.HTML", "page.html"}, "page.HTML"},
        {"another extension is not taken", {"page.htm", "pages.html", "Page.html"}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so that files of the previous one cannot be found.
        const testing::TempDir folder;
        for (const char* file : c.files) {
            // Each file contains its own name, so the view tells which one was opened.
            writeBytes(folder.file(file), std::string("<a>") + file + "</a>");
        }
        // The boxes add up over the loop, and the count below must be of this case alone.
        errorBox.shown.clear();
        open(folder.file("page"));
        // With nothing found, the error names the completed page.HTML, not the "page" that was
        // typed.
        if (c.opened == nullptr) {
            ASSERT_EQ(errorBox.shown.size(), 1u);
            EXPECT_EQ(errorBox.shown[0].text,
                      QString::fromStdString("Cannot open file " + folder.file("page.HTML") + "."));
        } else {
            EXPECT_TRUE(errorBox.shown.empty());
            EXPECT_EQ(form.OpenDialog1.FileName.toStdString(), folder.file(c.opened));
            EXPECT_EQ(viewBytes(), std::string("<a>") + c.opened + "</a><br>\r\n");
        }
    }

    // The save dialog's "csv" takes an existing file's case, and makes a new file as given.
    writeBytes(dir.file("links.CSV"), "old\r\n");
    form.view().setViewText("new\r\n");
    saveAs(dir.file("links"));
    EXPECT_EQ(readBytes(dir.file("links.CSV")), "new\r\n");
    // Checks that the old file was written over, and that no second one differing only in case was
    // put beside it.
    EXPECT_FALSE(fs::exists(dir.file("links.csv")));
    saveAs(dir.file("other"));
    EXPECT_EQ(readBytes(dir.file("other.csv")), "new\r\n");
}

// The name is taken by a folder, so no file can be created there, and the error gives the name
// with the extension already added.
TEST_F(FullEdition, saveOverAFolderIsShownAsAnError) {
    fs::create_directory(dir.path() / "taken.csv");
    form.view().setViewText("x\r\n");
    saveAs(dir.file("taken"));
    ASSERT_EQ(errorBox.shown.size(), 1u);
    EXPECT_EQ(errorBox.shown[0].text,
              QString::fromStdString("Cannot create file " + dir.file("taken.csv") + "."));
}

// With no page opened, there is no encoding to follow and the text is saved as UTF-8. Return gives
// "\r\n", and the last line is saved without a line end because none was typed.
TEST_F(FullEdition, textTypedIntoAnEmptyViewIsSavedAsTyped) {
    form.Memo1->setFocus();
    typeText(form.Memo1, QString::fromUtf8("typed caf\xc3\xa9 \xe4\xb8\xad"));
    QTest::keyClick(form.Memo1, Qt::Key_Return);
    QTest::keyClicks(form.Memo1, QStringLiteral("second"));
    saveAs(dir.file("typed.csv"));
    EXPECT_EQ(readBytes(dir.file("typed.csv")), "typed caf\xc3\xa9 \xe4\xb8\xad\r\nsecond");
}

// The view shows decoded characters, while the working file and the saved list carry the page's
// own bytes through the conversion unchanged.
TEST_F(FullEdition, utf8PageShowsItsTextAndKeepsItsBytes) {
    const std::string html = "<a href=\"http://x/\">caf\xc3\xa9 \xe4\xb8\xad\xe6\x96\x87</a>";
    open(page(html));
    EXPECT_EQ(form.Memo1->text(),
              QString::fromUtf8(
                  "<a href=\"http://x/\">caf\xc3\xa9 \xe4\xb8\xad\xe6\x96\x87</a><br>\r\n"));
    form.ConverttoCSV1->trigger();
    saveAs(dir.file("out.csv"));
    EXPECT_EQ(readBytes(dir.file("out.csv")),
              "http://x/ , caf\xc3\xa9 \xe4\xb8\xad\xe6\x96\x87\r\n");
}

TEST_F(FullEdition, windows1252PageShowsItsTextAndKeepsItsBytes) {
    // The byte 0xE9 followed by a space is not valid UTF-8, so the page is read as windows-1252,
    // where 0xE9 is "é" and 0x80 is the euro sign.
    open(page("<a href=\"http://x/\">Caf\xe9 \x80 5</a>"));
    EXPECT_EQ(form.Memo1->text(),
              QString::fromUtf8("<a href=\"http://x/\">Caf\xc3\xa9 \xe2\x82\xac 5</a><br>\r\n"));
    // The working file holds the page's bytes, not the UTF-8 text shown in the view.
    EXPECT_EQ(readBytes("urlsave.txt"), "<a href=\"http://x/\">Caf\xe9 \x80 5</a><br>\r\n");
    form.ConverttoCSV1->trigger();
    EXPECT_EQ(form.Memo1->text(), QString::fromUtf8("http://x/ , Caf\xc3\xa9 \xe2\x82\xac 5\r\n"));

    // What the user types goes back into the page's encoding...
    form.Memo1->setCursorPosition(1, 0);
    typeText(form.Memo1, QString::fromUtf8("\xc3\xa8"));
    saveAs(dir.file("legacy.csv"));
    EXPECT_EQ(readBytes(dir.file("legacy.csv")), "http://x/ , Caf\xe9 \x80 5\r\n\xe8");

    // ...and one it cannot hold is refused, naming it, rather than the whole text being saved
    // in another encoding: nothing is written.
    typeText(form.Memo1, QString::fromUtf8("\xe4\xb8\xad"));
    saveAs(dir.file("mixed.csv"));
    ASSERT_EQ(errorBox.shown.size(), 1u);
    EXPECT_EQ(errorBox.shown[0].text,
              QString::fromStdString("Cannot save file " + dir.file("mixed.csv") +
                                     ": the character \"\xe4\xb8\xad\" (U+4E2D) on line 2 "
                                     "cannot be stored in windows-1252, the encoding of the "
                                     "list."));
    EXPECT_FALSE(fs::exists(dir.file("mixed.csv")));
    // The list saved before is still as it was.
    EXPECT_EQ(readBytes(dir.file("legacy.csv")), "http://x/ , Caf\xe9 \x80 5\r\n\xe8");
}

// The word typed into the view is gone after the conversion, because the links come from
// urlsave.txt, as written when the page was opened. Edits made before converting are lost.
TEST_F(FullEdition, conversionReadsTheWorkingFileNotTheEditedView) {
    open(page("<a href=\"http://x/\">X</a>"));
    QTest::keyClicks(form.Memo1, QStringLiteral("typed"));
    form.ConverttoCSV1->trigger();
    EXPECT_EQ(viewBytes(), "http://x/ , X\r\n");
}

// Under a dark colour scheme, chosen before or while the program runs, the view's caret, text,
// background and selection are the scheme's: a black caret on a dark background cannot be seen.
TEST_F(FullEdition, theViewTakesItsColoursFromThePalette) {
    // Scintilla keeps a colour as one number with red in the lowest byte, so the background (0x1b,
    // 0x1e, 0x20) is 0x201e1b. The usual order of QRgb would swap red and blue.
    const auto scintillaColour = [](const QColor& colour) {
        return static_cast<long>(colour.red() | (colour.green() << 8) | (colour.blue() << 16));
    };
    const auto send = [this](unsigned int message, unsigned long argument = 0) {
        return form.Memo1->SendScintilla(message, argument);
    };
    QPalette dark = form.palette();
    dark.setColor(QPalette::Base, QColor(0x1b, 0x1e, 0x20));
    dark.setColor(QPalette::Text, QColor(0xfc, 0xfc, 0xfc));
    dark.setColor(QPalette::Highlight, QColor(0x3d, 0xae, 0xe9));
    dark.setColor(QPalette::HighlightedText, QColor(0xfc, 0xfc, 0xfd));
    form.setPalette(dark);
    QApplication::processEvents();
    // The caret has a colour of its own in Scintilla, apart from that of the text, so each has to
    // be set from the palette.
    EXPECT_EQ(send(QsciScintillaBase::SCI_GETCARETFORE), scintillaColour(QColor(0xfc, 0xfc, 0xfc)));
    // The text has no styles: all of it is drawn in style 0.
    EXPECT_EQ(send(QsciScintillaBase::SCI_STYLEGETFORE, 0),
              scintillaColour(QColor(0xfc, 0xfc, 0xfc)));
    EXPECT_EQ(send(QsciScintillaBase::SCI_STYLEGETBACK, 0),
              scintillaColour(QColor(0x1b, 0x1e, 0x20)));
}

// Closing hides the window but must not delete it, as the form is still asked about its state
// afterwards.
TEST_F(FullEdition, closeEndsTheWindow) {
    form.Close1->trigger();
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(errorBox.shown.empty());
}

// The last character is compared with '.', which is 0x2E: a dash (0x2D) and a space (0x20) come
// before it and get no period, while a slash (0x2F), letters and "é" come after it and do. A
// period does not come after itself, so it is not doubled, and an empty message stays empty.
TEST(ErrorBoxText, periodIsAddedAfterACharacterThatComesAfterIt) {
    struct Case {
        QString message, shown;
    };
    const Case cases[] = {
        {"Cannot open file urlsave.txt", "Cannot open file urlsave.txt."},
        {"Ends with a period.", "Ends with a period."},
        {"Ends with a dash -", "Ends with a dash -"},  // '-' comes before '.'
        {"Ends with a slash /", "Ends with a slash /."},
        {"Ends with a space ", "Ends with a space "},
        {QString::fromUtf8("caf\xc3\xa9"), QString::fromUtf8("caf\xc3\xa9.")},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(errorBoxText(c.message), c.shown) << c.message.toStdString();
    }
}

// The folder and the extension are dropped and everything after the first character is put in
// lower case. That first character is left alone, so "quorvel" does not become "Quorvel".
TEST(ApplicationTitle, isTheExecutableNameWithTheRestInLowerCase) {
    EXPECT_EQ(applicationTitle("/usr/bin/HTML_Quorvel"), "Html_quorvel");
    EXPECT_EQ(applicationTitle("build/src/app/QuorvelProject1"), "Quorvelproject1");
    EXPECT_EQ(applicationTitle("HTML_Quorvel.bin"), "Html_quorvel");
    EXPECT_EQ(applicationTitle("/x/quorvel"), "quorvel");
}

}  // namespace
}  // namespace quorvel
