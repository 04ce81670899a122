// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "list_accessible.h"

#include <QAccessibleWidget>
#include <QByteArray>
#include <algorithm>
#include <climits>

#include "character_index.h"
#include "list_edit.h"

namespace quorvel {
namespace {

// Serves Qt's accessibility calls on a ListEdit by turning each one into Scintilla messages. Qt
// gives and expects offsets in UTF-16 code units, while Scintilla works in byte positions of UTF-8
// text, so an offset goes through positionOf() on its way in and a position through offsetOf() on
// its way out. The boundary queries share unitAt(), which finds a unit's byte range, and told(),
// which reports it. No text or caret is kept here: answers are read from the view at each call. Qt
// gets these objects from interfaceFor(), the factory that installListAccessible() registers.
class ListAccessible : public QAccessibleWidget,
                       public QAccessibleTextInterface,
                       public QAccessibleEditableTextInterface {
  public:
    explicit ListAccessible(ListEdit* view) : QAccessibleWidget(view, QAccessible::EditableText) {}

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.selectableText = true;
        state.multiLine = true;
        // Asked at each call, so the state follows a view that is switched between read-only and
        // editable.
        if (send(QsciScintillaBase::SCI_GETREADONLY) != 0) {
            state.readOnly = true;
        } else {
            state.editable = true;
        }
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) {
            // The cast matters because the result leaves as void*: each interface is a separate
            // base with its own address inside the object, and a plain this would point Qt at the
            // wrong one.
            return static_cast<QAccessibleTextInterface*>(this);
        }
        if (type == QAccessible::EditableTextInterface) {
            return static_cast<QAccessibleEditableTextInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

    // The text. (text() also names the accessible's name and description, as Qt's does.)
    using QAccessibleWidget::text;
    int characterCount() const override { return toInt(quorvel::characterCount(view())); }
    QString text(int startOffset, int endOffset) const override {
        // Through positionOf(), an endOffset of -1 reads to the end of the text.
        return textBetween(view(), positionOf(startOffset), positionOf(endOffset));
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                         int* endOffset) const override {
        *startOffset = *endOffset = -1;
        long from = 0;
        long to = 0;
        // On failure the offsets stay -1 and the text is empty, because only told() writes the
        // real ones.
        if (!unitAt(positionOf(offset), type, from, to)) {
            return {};
        }
        return told(from, to, startOffset, endOffset);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                             int* endOffset) const override {
        *startOffset = *endOffset = -1;
        long from = 0;
        long to = 0;
        // The first call finds the unit at the offset, the second the one holding the byte just
        // before it. By line, in "ab\ncd" offset 4 is in [3, 5), so position 2 is looked up next
        // and gives [0, 3), "ab" with its break. A unit starting at 0 has nothing before it.
        if (!unitAt(positionOf(offset), type, from, to) || from == 0 ||
            !unitAt(from - 1, type, from, to)) {
            return {};
        }
        return told(from, to, startOffset, endOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                            int* endOffset) const override {
        *startOffset = *endOffset = -1;
        long from = 0;
        long to = 0;
        // The search goes on from where the current unit ends. By line, in "ab\ncd" offset 0 gives
        // [0, 3), and position 3 then gives [3, 5). A unit that reaches the end of the text has no
        // next one.
        if (!unitAt(positionOf(offset), type, from, to) || to >= length() ||
            !unitAt(to, type, from, to)) {
            return {};
        }
        return told(from, to, startOffset, endOffset);
    }
    // One look for the whole text: the view has no styles.
    QString attributes(int /*offset*/, int* startOffset, int* endOffset) const override {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

    // The caret and the selection.
    int cursorPosition() const override {
        return offsetOf(send(QsciScintillaBase::SCI_GETCURRENTPOS));
    }
    void setCursorPosition(int position) override {
        // SCI_GOTOPOS also drops the selection and scrolls the caret into view.
        send(QsciScintillaBase::SCI_GOTOPOS, positionOf(position));
    }
    int selectionCount() const override {
        // At most one selection is reported; a bare caret, whose start and end are equal, counts
        // as none.
        return send(QsciScintillaBase::SCI_GETSELECTIONSTART) !=
                       send(QsciScintillaBase::SCI_GETSELECTIONEND)
                   ? 1
                   : 0;
    }
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = 0;
        if (selectionIndex == 0 && selectionCount() == 1) {
            *startOffset = offsetOf(send(QsciScintillaBase::SCI_GETSELECTIONSTART));
            *endOffset = offsetOf(send(QsciScintillaBase::SCI_GETSELECTIONEND));
        }
    }
    void addSelection(int startOffset, int endOffset) override {
        // With a single selection on offer, an added one takes the place of the current one.
        setSelection(0, startOffset, endOffset);
    }
    void removeSelection(int selectionIndex) override {
        if (selectionIndex == 0) {
            // The selection collapses onto the caret, which therefore does not move.
            send(QsciScintillaBase::SCI_SETEMPTYSELECTION,
                 send(QsciScintillaBase::SCI_GETCURRENTPOS));
        }
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override {
        if (selectionIndex == 0) {
            // The anchor goes to the start and the caret to the end, so cursorPosition()
            // afterwards gives endOffset's place.
            send(QsciScintillaBase::SCI_SETSEL, positionOf(startOffset), positionOf(endOffset));
        }
    }

    // Where the characters are on the screen.
    QRect characterRect(int offset) const override {
        const long position = positionOf(offset);
        const auto at = 0;
        const int x = int(send(QsciScintillaBase::SCI_POINTXFROMPOSITION, at, position));
        const int y = int(send(QsciScintillaBase::SCI_POINTYFROMPOSITION, at, position));
        const long line = send(QsciScintillaBase::SCI_LINEFROMPOSITION, position);
        const long next = send(QsciScintillaBase::SCI_POSITIONAFTER, position);
        // A character is as wide as the distance to the next one's left edge.
        int width = int(send(QsciScintillaBase::SCI_POINTXFROMPOSITION, at, next)) - x;
        // That distance means nothing at a line break, where the next position is on another line,
        // or at the end of the text, where there is no next one. A space's width stands in: in
        // "ab\n", offset 2 has next = 3, past the line's end at 2.
        if (width <= 0 || next > send(QsciScintillaBase::SCI_GETLINEENDPOSITION, line)) {
            width = int(view().SendScintilla(QsciScintillaBase::SCI_TEXTWIDTH,
                                             uintptr_t(QsciScintillaBase::STYLE_DEFAULT), " "));
        }
        const int height = int(send(QsciScintillaBase::SCI_TEXTHEIGHT, line));
        return {view().viewport()->mapToGlobal(QPoint(x, y)), QSize(width, height)};
    }
    int offsetAtPoint(const QPoint& point) const override {
        const QPoint local = view().viewport()->mapFromGlobal(point);
        // Negative coordinates are clamped for the message, whose first argument is unsigned; the
        // return below still answers -1 for them, as it does when no character is close to the
        // point.
        const long position = send(QsciScintillaBase::SCI_POSITIONFROMPOINTCLOSE,
                                   std::max(0, local.x()), std::max(0, local.y()));
        return position < 0 || local.x() < 0 || local.y() < 0 ? -1 : offsetOf(position);
    }
    void scrollToSubstring(int startIndex, int endIndex) override {
        // Scintilla takes the less important end first: if the range does not fit in the view, its
        // start is the part kept visible.
        send(QsciScintillaBase::SCI_SCROLLRANGE, positionOf(endIndex), positionOf(startIndex));
    }

    // Edits.
    void deleteText(int startOffset, int endOffset) override {
        const long from = positionOf(startOffset);
        const long to = positionOf(endOffset);
        if (to > from) {
            // The message wants a length in bytes, not an end. An empty or reversed range is left
            // alone.
            send(QsciScintillaBase::SCI_DELETERANGE, from, to - from);
        }
    }
    void insertText(int offset, const QString& text) override {
        const QByteArray utf8 = text.toUtf8();
        view().SendScintilla(QsciScintillaBase::SCI_INSERTTEXT,
                             static_cast<unsigned long>(positionOf(offset)), utf8.constData());
    }
    void replaceText(int startOffset, int endOffset, const QString& text) override {
        const QByteArray utf8 = text.toUtf8();
        // The target has to be set first, since SCI_REPLACETARGET replaces whatever range it
        // covers. The length passed with it is in bytes of UTF-8, not in the QString's units.
        send(QsciScintillaBase::SCI_SETTARGETRANGE, positionOf(startOffset), positionOf(endOffset));
        view().SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, uintptr_t(utf8.size()),
                             utf8.constData());
    }

  private:
    // The cast holds because interfaceFor() creates this object for a ListEdit only.
    ListEdit& view() const { return *static_cast<ListEdit*>(widget()); }
    long send(unsigned int message, long wParam = 0, long lParam = 0) const {
        return view().SendScintilla(message, static_cast<unsigned long>(wParam), lParam);
    }
    long length() const { return send(QsciScintillaBase::SCI_GETLENGTH); }
    // Qt counts in int: a list past 2^31 code units is told as far as that goes.
    static int toInt(long offset) { return int(std::min<long>(offset, INT_MAX)); }
    int offsetOf(long position) const { return toInt(offsetOfPosition(view(), position)); }
    // An offset of -1 stands for the end of the text.
    long positionOf(int offset) const {
        // For example, in "aéb" offset 2 is position 3, as é is one UTF-16 unit but two bytes.
        return offset < 0 ? length() : positionOfOffset(view(), offset);
    }
    QString told(long from, long to, int* startOffset, int* endOffset) const {
        *startOffset = offsetOf(from);
        *endOffset = offsetOf(to);
        return textBetween(view(), from, to);
    }

    // The character, word or line position is in. A line is told with its break; the view has
    // no wrapped lines, so a paragraph and a sentence are lines too. The cursor is in a word
    // if it is next to one of its characters; between words, the word before is the one.
    bool unitAt(long position, QAccessible::TextBoundaryType type, long& from, long& to) const {
        const auto at = position;
        switch (type) {
            case QAccessible::CharBoundary:
                from = position;
                to = send(QsciScintillaBase::SCI_POSITIONAFTER, at);
                // At the end of the text there is no character, and both ends are equal.
                return to > from;
            case QAccessible::WordBoundary:
                from = send(QsciScintillaBase::SCI_WORDSTARTPOSITION, at, 1);
                to = send(QsciScintillaBase::SCI_WORDENDPOSITION, at, 1);
                // With only word characters counted, both searches stay at the position when no
                // word touches it. The next one steps back over the separators instead: in "ab
                // cd", position 3 gives to = 2, then from = 0, the word "ab". Reaching 0 means no
                // word comes before.
                if (from == to) {
                    to = send(QsciScintillaBase::SCI_WORDSTARTPOSITION, at, 0);
                    if (to == 0) {
                        return false;
                    }
                    from = send(QsciScintillaBase::SCI_WORDSTARTPOSITION, to, 1);
                }
                return true;
            case QAccessible::SentenceBoundary:
            case QAccessible::ParagraphBoundary:
            case QAccessible::LineBoundary: {
                const long line = send(QsciScintillaBase::SCI_LINEFROMPOSITION, at);
                from = send(QsciScintillaBase::SCI_POSITIONFROMLINE, line);
                to = send(QsciScintillaBase::SCI_POSITIONFROMLINE, line + 1);
                // A negative answer means there is no following line, so this one ends with the
                // text.
                if (to < 0) {
                    to = length();
                }
                // False for an empty last line, such as position 3 in "ab\n", where from and to
                // are both 3.
                return to > from;
            }
            case QAccessible::NoBoundary:
                from = 0;
                to = length();
                return true;
        }
        return false;
    }
};

QAccessibleInterface* interfaceFor(const QString& className, QObject* object) {
    // Qt tries the names of an object's classes from the most derived to the base, so a class
    // derived from ListEdit without an interface of its own gets this one too. The name compared
    // includes the namespace.
    if (className == QLatin1String(ListEdit::staticMetaObject.className())) {
        // Qt takes ownership of the interface returned.
        return new ListAccessible(static_cast<ListEdit*>(object));
    }
    // Null lets Qt go on to other factories and base classes.
    return nullptr;
}

}  // namespace

void installListAccessible() {
    // Each ListEdit constructor calls this function; the static's initializer runs at the first
    // call only, so the factory is registered once, before the first view can be asked for its
    // interface.
    static const bool installed = [] {
        QAccessible::installFactory(interfaceFor);
        return true;
    }();
    (void)installed;
}

}  // namespace quorvel
