// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "list_edit.h"

#include <gtest/gtest.h>

#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <string>
#include <vector>

#include "character_index.h"
#include "form_fixture.h"

namespace quorvel {
namespace {

using testing::FormTest;

// The text goes in as raw bytes through Scintilla's own message, so line breaks and byte positions
// stay those of the std::string. SCI_SETTEXT reads up to the first zero byte, so a text with one
// inside would be cut there.
void setUtf8(QsciScintilla& view, const std::string& text) {
    view.setUtf8(true);
    view.SendScintilla(QsciScintillaBase::SCI_SETTEXT, 0UL, text.c_str());
}

// Where each character of a UTF-8 text starts, and its offset in UTF-16 code units, as a
// QString counts them.
struct CharacterStart {
    // In bytes, as Scintilla counts positions.
    long position;
    long offset;
};
// Walks from lead byte to lead byte, so the text has to be valid UTF-8. The end of the text gets
// an entry too: "abc" gives four, and an empty text gives the single entry {0, 0}.
std::vector<CharacterStart> characterStarts(const std::string& utf8) {
    std::vector<CharacterStart> starts;
    long offset = 0;
    for (std::size_t at = 0; at <= utf8.size();) {
        starts.push_back({long(at), offset});
        if (at == utf8.size()) {
            break;
        }
        const auto lead = static_cast<unsigned char>(utf8[at]);
        // The lead byte alone tells the length: é starts with C3 and takes 2 bytes, 中 with E4 and
        // takes 3, 😀 with F0 and takes 4.
        const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        // A four-byte character lies outside the BMP, so UTF-16 spends a surrogate pair on it; the
        // shorter ones take one unit.
        offset += length == 4 ? 2 : 1;
        at += length;
    }
    return starts;
}

// Of a long text, every every-th character is tried, and the last.
void expectOffsetsMatch(ListEdit& view, const std::string& text, std::size_t every = 1) {
    // A failed ASSERT leaves this helper alone; the test that called it goes on.
    ASSERT_EQ(characterCount(view), QString::fromStdString(text).size()) << text.substr(0, 100);
    const std::vector<CharacterStart> starts = characterStarts(text);
    std::vector<std::size_t> tried;
    for (std::size_t i = 0; i < starts.size(); i += every) {
        tried.push_back(i);
    }
    // The last entry is the end of the text, which a stride may step over: 200 entries tried by 97
    // give 0, 97 and 194, and 199 is added here. There is at least one entry, so back() has
    // something to return.
    if (tried.back() + 1 != starts.size()) {
        tried.push_back(starts.size() - 1);
    }
    for (const std::size_t i : tried) {
        const CharacterStart& start = starts[i];
        EXPECT_EQ(offsetOfPosition(view, start.position), start.offset)
            << "at byte " << start.position << " of " << text.substr(0, 100);
        EXPECT_EQ(positionOfOffset(view, start.offset), start.position)
            << "at offset " << start.offset << " of " << text.substr(0, 100);
        // The second half of a pair stands for the character.
        if (i + 1 < starts.size() && starts[i + 1].offset == start.offset + 2) {
            EXPECT_EQ(positionOfOffset(view, start.offset + 1), start.position);
        }
    }
}

TEST(CharacterIndex, offsetsCountUtf16UnitsAndFollowEdits) {
    const std::vector<std::string> texts = {
        "",
        "abc",
        "a\r\nb\r\n",
        "né 中 😀 x\r\n\r\n😀😀\r\nlast line without a break",
    };
    // A new view for each text, so that nothing counted for one can carry over to the next.
    for (const std::string& text : texts) {
        ListEdit view;
        setUtf8(view, text);
        expectOffsetsMatch(view, text);
    }
    ListEdit view;
    std::string text = "né 中 😀 x\r\nsecond\r\n";
    setUtf8(view, text);
    // Offsets are asked for before the edits, so that the edits meet a view that has already
    // counted its text.
    expectOffsetsMatch(view, text);
    // Half a surrogate pair stands for the character it is half of.
    EXPECT_EQ(positionOfOffset(view, 6), long(std::string("né 中 ").size()));
    // Edits at the start and at the end, after the index was made.
    const std::string added = "ü😀\r\n";
    view.SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, 0UL, added.c_str());
    text.insert(0, added);
    const long end = view.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    // SCI_DELETERANGE takes a start and a length. The text ends in "second" and a two-byte line
    // break, so 2 bytes from end - 4 are the "nd"; end was read after the insertion and takes it
    // into account.
    view.SendScintilla(QsciScintillaBase::SCI_DELETERANGE, static_cast<unsigned long>(end - 4), 2L);
    text.erase(text.size() - 4, 2);
    expectOffsetsMatch(view, text);
}

TEST(CharacterIndex, aListOfManyBlocksKeepsItsOffsetsThroughEditsAnywhere) {
    // Many times what the view counts in one go, of characters of every length.
    const std::string line = "https://example.org/né/中/😀 Ünïcödé 😀😀\r\n";
    std::string text;
    // Whole lines are added until the size is reached, so the text's size stays a multiple of the
    // line's 55 bytes. The rounding to line starts further down depends on that.
    while (text.size() < std::size_t{400} << 10) {
        text += line;
    }
    ListEdit view;
    setUtf8(view, text);
    // A line has 39 characters, and 97 shares no factor with 39, so the tries fall on a different
    // column from line to line and come to each column in turn, line breaks and four-byte
    // characters included.
    expectOffsetsMatch(view, text, 97);
    // Pasted in the middle, removed across blocks, typed at the start and the end, undone.
    const auto insert = [&](long at, const std::string& added) {
        view.SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, static_cast<unsigned long>(at),
                           added.c_str());
        // The string gets the same edit as the view, since it is what the view's offsets are then
        // compared with.
        text.insert(std::size_t(at), added);
    };
    std::string pasted;
    while (pasted.size() < std::size_t{100} << 10) {
        pasted += line;
    }
    insert(long(text.size() / 2 - text.size() / 2 % line.size()), pasted);
    // Rounded down to a line's start, so that the cut splits neither a character nor a line break.
    // The text is 512050 bytes by now; a third is 170683, which is 18 past a line's start, so the
    // cut begins at 170665.
    const long from = long(text.size() / 3 - text.size() / 3 % line.size());
    view.SendScintilla(QsciScintillaBase::SCI_DELETERANGE, static_cast<unsigned long>(from),
                       long(150 * line.size()));
    text.erase(std::size_t(from), 150 * line.size());
    insert(0, "😀");
    insert(long(text.size()), "ü");
    expectOffsetsMatch(view, text, 97);
    // Undo takes back the last insertion, the ü at the end. It is two bytes long, hence the two
    // pop_back calls.
    view.SendScintilla(QsciScintillaBase::SCI_UNDO);
    text.pop_back();
    text.pop_back();
    expectOffsetsMatch(view, text, 97);
}

// A screen reader's side: what it asks of the view, and what the view tells it.
struct Heard {
    // Members that an event has no value for keep these defaults.
    QAccessible::Event type = QAccessible::InvalidEvent;
    int offset = -1;  // a change's, or the caret's, or the selection's start
    int end = -1;     // the selection's end
    QString text;     // a change's text
};
// The update handler is a plain function and can carry no state of its own, so what it hears is
// kept here. The list outlives a test, which is why startListening() empties it.
std::vector<Heard>& heard() {
    static std::vector<Heard> events;
    return events;
}
// Returns a reference, so that the fixture can set the object and set it back to null.
QObject*& listenedTo() {
    static QObject* object = nullptr;
    return object;
}
// The event belongs to its sender, so what the tests need is copied out of it. Its type tells
// which class it is, and each cast relies on that.
void listen(QAccessibleEvent* event) {
    if (event->object() != listenedTo()) {
        return;
    }
    Heard h;
    h.type = event->type();
    switch (event->type()) {
        case QAccessible::TextInserted: {
            const auto* inserted = static_cast<QAccessibleTextInsertEvent*>(event);
            h.offset = inserted->changePosition();
            h.text = inserted->textInserted();
            break;
        }
        case QAccessible::TextRemoved: {
            const auto* removed = static_cast<QAccessibleTextRemoveEvent*>(event);
            h.offset = removed->changePosition();
            h.text = removed->textRemoved();
            break;
        }
        case QAccessible::TextCaretMoved:
            h.offset = static_cast<QAccessibleTextCursorEvent*>(event)->cursorPosition();
            break;
        case QAccessible::TextSelectionChanged: {
            const auto* selection = static_cast<QAccessibleTextSelectionEvent*>(event);
            h.offset = selection->selectionStart();
            h.end = selection->selectionEnd();
            break;
        }
        // Other kinds of event are dropped, so the order a test compares holds text, caret and
        // selection events alone.
        default:
            return;
    }
    heard().push_back(h);
}

// Keeps the list twice, in the view and as a QString. An index into the QString is the offset a
// screen reader should use for the same character.
class ListReader : public FormTest {
  protected:
    // Lines of several scripts, a character outside the BMP among them, so that offsets, bytes
    // and characters all differ.
    static std::string sampleList(int lines) {
        std::string list;
        for (int line = 0; line < lines; ++line) {
            list += "<a href=\"http://x/" + std::to_string(line) + "\">né 中 😀 word</a>\r\n";
        }
        return list;
    }
    // text_ is not updated by later edits; a test that edits works out the expected text from it.
    void show(const std::string& list) {
        form.view().setViewText(list);
        text_ = QString::fromStdString(list);
    }
    // QAccessible owns the interface, so callers must not delete it.
    QAccessibleTextInterface* reader() const {
        QAccessibleInterface* view = QAccessible::queryAccessibleInterface(form.Memo1);
        return view != nullptr ? view->textInterface() : nullptr;
    }
    // Called after show(), so that filling the view is not among what is heard. Accessibility is
    // switched on by hand because no screen reader runs here to do it.
    void startListening() {
        heard().clear();
        listenedTo() = form.Memo1;
        QAccessible::installUpdateHandler(listen);
        QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(true);
    }
    // The handler and the active state belong to the whole process, so they are put back after
    // each test, whether it listened or not.
    void TearDown() override {
        QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(false);
        QAccessible::installUpdateHandler(nullptr);
        listenedTo() = nullptr;
        FormTest::TearDown();
    }
    static std::vector<Heard> heardOf(QAccessible::Event type) {
        std::vector<Heard> found;
        for (const Heard& h : heard()) {
            if (h.type == type) {
                found.push_back(h);
            }
        }
        return found;
    }
    QString text_;
};

TEST_F(ListReader, readsTheTextAsAQStringWouldHoldIt) {
    show(sampleList(200));
    QAccessibleTextInterface* text = reader();
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(text->characterCount(), text_.size());
    // A closing tag has a slash after its bracket, so "<a" is found at the start of a line and
    // nowhere else.
    const int lastLine = int(text_.lastIndexOf(QStringLiteral("<a"), -3));
    const int smile = int(text_.indexOf(QStringLiteral("😀"), lastLine));
    EXPECT_EQ(text->text(lastLine, -1), text_.mid(lastLine));
    // Seven units: a space, 中, a space, the two halves of 😀, a space and the w. The end offset is
    // not included.
    EXPECT_EQ(text->text(smile - 3, smile + 4), text_.mid(smile - 3, 7));

    struct Case {
        QAccessible::TextBoundaryType type;
        int offset;
        QString expected;
        int start;
    };
    const int word = int(text_.indexOf(QStringLiteral("word"), lastLine));
    const QString line = text_.mid(lastLine);
    const std::vector<Case> cases = {
        {QAccessible::CharBoundary, smile, QStringLiteral("😀"), smile},
        {QAccessible::CharBoundary, smile + 1, QStringLiteral("😀"), smile},  // its second half
        {QAccessible::CharBoundary, smile - 2, QStringLiteral("中"), smile - 2},
        {QAccessible::WordBoundary, word + 2, QStringLiteral("word"), word},
        {QAccessible::LineBoundary, smile, line, lastLine},
        {QAccessible::LineBoundary, lastLine, line, lastLine},
    };
    for (const Case& c : cases) {
        // A value no answer would have, so a start or end left unset shows up.
        int start = -2;
        int end = -2;
        EXPECT_EQ(text->textAtOffset(c.offset, c.type, &start, &end), c.expected)
            << "type " << c.type << " at " << c.offset;
        EXPECT_EQ(start, c.start);
        EXPECT_EQ(end, c.start + c.expected.size());
    }
    int start = -2;
    int end = -2;
    // Searching from just before the last line's start finds the line above it.
    const int lineBefore = int(text_.lastIndexOf(QStringLiteral("<a"), lastLine - 1));
    EXPECT_EQ(text->textBeforeOffset(smile, QAccessible::LineBoundary, &start, &end),
              text_.mid(lineBefore, lastLine - lineBefore));
    EXPECT_EQ(start, lineBefore);
    EXPECT_EQ(text->textAfterOffset(lineBefore, QAccessible::LineBoundary, &start, &end), line);
    // The list ends with a line break, so the line after its last one is empty.
    EXPECT_EQ(text->textAfterOffset(lastLine, QAccessible::LineBoundary, &start, &end), "");
}

TEST_F(ListReader, movesTheCaretSelectsEditsAndFindsCharactersOnTheScreen) {
    show(sampleList(50));
    QAccessibleTextInterface* text = reader();
    ASSERT_NE(text, nullptr);
    const int smile = int(text_.indexOf(QStringLiteral("😀")));
    text->setCursorPosition(smile + 2);
    EXPECT_EQ(text->cursorPosition(), smile + 2);
    // The offset is in UTF-16 units, Scintilla's position in bytes: in the first line smile is 26,
    // so offset 28 is byte 33.
    EXPECT_EQ(form.Memo1->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS),
              long(text_.left(smile + 2).toUtf8().size()));

    EXPECT_EQ(text->selectionCount(), 0);
    // The first argument is the selection's index. From 24 to 28 lie 中, the space and both halves
    // of 😀.
    text->setSelection(0, smile - 2, smile + 2);
    int start = 0;
    int end = 0;
    text->selection(0, &start, &end);
    EXPECT_EQ(text->selectionCount(), 1);
    EXPECT_EQ(start, smile - 2);
    EXPECT_EQ(end, smile + 2);
    EXPECT_EQ(form.Memo1->selectedText(), QStringLiteral("中 😀"));

    const QRect place = text->characterRect(smile);
    EXPECT_GT(place.width(), 0);
    EXPECT_GT(place.height(), 0);
    // Rectangles and points are both in screen coordinates, so the middle of a character's
    // rectangle has to lead back to it.
    EXPECT_EQ(text->offsetAtPoint(place.center()), smile);
    EXPECT_EQ(text->offsetAtPoint(form.Memo1->viewport()->mapToGlobal(QPoint(-5, -5))), -1);

    QAccessibleEditableTextInterface* editable =
        QAccessible::queryAccessibleInterface(form.Memo1)->editableTextInterface();
    ASSERT_NE(editable, nullptr);
    // Done first, while smile still fits; the insertion at 0 moves everything after it by one.
    // Offsets 1 to 3 then hold the list's first two characters, which is why the expected text
    // resumes at 2.
    editable->replaceText(smile, smile + 2, QStringLiteral("ß"));
    editable->insertText(0, QStringLiteral("€"));
    editable->deleteText(1, 3);
    EXPECT_EQ(QString::fromStdString(viewBytes()), QStringLiteral("€") + text_.mid(2, smile - 2) +
                                                       QStringLiteral("ß") + text_.mid(smile + 2));
}

TEST_F(ListReader, hearsEditsTheCaretAndTheSelectionAsTheyHappen) {
    show(sampleList(300));
    startListening();
    form.Memo1->setFocus();
    // The end of the document is the empty line after the last break, so Up brings the caret to
    // the start of the last link's line.
    form.Memo1->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    QTest::keyClick(form.Memo1, Qt::Key_Up);
    QApplication::processEvents();
    const int lineStart = int(text_.lastIndexOf(QStringLiteral("<a")));
    // What the focus and these caret moves caused is dropped, so that the counts below are of the
    // typing alone.
    heard().clear();

    testing::typeText(form.Memo1, QStringLiteral("ü"));
    // Events are processed after each key, so whatever is told late about one key is heard before
    // the next is pressed.
    QApplication::processEvents();
    QTest::keyClick(form.Memo1, Qt::Key_Backspace);
    QApplication::processEvents();
    const std::vector<Heard> inserted = heardOf(QAccessible::TextInserted);
    const std::vector<Heard> removed = heardOf(QAccessible::TextRemoved);
    ASSERT_EQ(inserted.size(), 1u);
    EXPECT_EQ(inserted[0].offset, lineStart);
    EXPECT_EQ(inserted[0].text, QStringLiteral("ü"));
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0].offset, lineStart);
    EXPECT_EQ(removed[0].text, QStringLiteral("ü"));
    // Each change is told before the caret move it made.
    std::vector<QAccessible::Event> order;
    std::vector<int> carets;
    for (const Heard& h : heard()) {
        order.push_back(h.type);
        if (h.type == QAccessible::TextCaretMoved) {
            carets.push_back(h.offset);
        }
    }
    EXPECT_EQ(order, (std::vector<QAccessible::Event>{
                         QAccessible::TextInserted, QAccessible::TextCaretMoved,
                         QAccessible::TextRemoved, QAccessible::TextCaretMoved}));
    // The caret stands after the ü once it is typed, and back at the line's start once it is
    // erased.
    EXPECT_EQ(carets, (std::vector<int>{lineStart + 1, lineStart}));

    heard().clear();
    QTest::keyClick(form.Memo1, Qt::Key_A, Qt::ControlModifier);
    QApplication::processEvents();
    const std::vector<Heard> selected = heardOf(QAccessible::TextSelectionChanged);
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected[0].offset, 0);
    // The ü was typed and erased again, so text_ still matches the view.
    EXPECT_EQ(selected[0].end, text_.size());
}

TEST_F(ListReader, anInputMethodGetsTheCaretsLineAndOnlyAroundTheCaretOfAVeryLongOne) {
    const std::string longLine = "<a>" + std::string(20000, 'x') + "中" + std::string(20000, 'y');
    show("<a>first</a>\r\n<a>né 😀 caret here</a>\r\n" + longLine + "\r\n");
    const QString second = QStringLiteral("<a>né 😀 caret here</a>");
    const long secondStart = long(std::string("<a>first</a>\r\n").size());
    const long caret = secondStart + long(std::string("<a>né 😀 ").size());
    // SCI_SETSEL takes the anchor first, then the caret, so this selection runs backwards: anchor
    // at byte 31, caret at 26. In units of the line, with 😀 counting as two, they are 14 and 9.
    form.Memo1->SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(caret + 5),
                              caret);
    EXPECT_EQ(form.Memo1->inputMethodQuery(Qt::ImSurroundingText).toString(), second);
    EXPECT_EQ(form.Memo1->inputMethodQuery(Qt::ImCursorPosition).toInt(), 9);
    EXPECT_EQ(form.Memo1->inputMethodQuery(Qt::ImAnchorPosition).toInt(), 14);
    EXPECT_EQ(form.Memo1->inputMethodQuery(Qt::ImCurrentSelection).toString(), "caret");

    const long longStart = form.Memo1->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, 2UL);
    const long middle = longStart + 3 + 20000;  // at 中
    form.Memo1->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, static_cast<unsigned long>(middle));
    const QString around = form.Memo1->inputMethodQuery(Qt::ImSurroundingText).toString();
    const int at = form.Memo1->inputMethodQuery(Qt::ImCursorPosition).toInt();
    // The whole line is 40004 units long, so an answer under 5000 is a piece of it, and one over
    // 1000 still gives the input method some context.
    EXPECT_LT(around.size(), 5000);
    EXPECT_GT(around.size(), 1000);
    // The cursor position counts from the start of the piece returned, not of the line, where 中 is
    // at 20003.
    EXPECT_TRUE(around.mid(at).startsWith(QStringLiteral("中yyy")));
    EXPECT_TRUE(around.left(at).endsWith(QStringLiteral("xxx")));
    EXPECT_FALSE(around.contains('\r'));
}

}  // namespace
}  // namespace quorvel
