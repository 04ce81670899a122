// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "list_edit.h"

#include <QAccessible>
#include <algorithm>
#include <utility>

#include "character_index.h"
#include "list_accessible.h"
#include "utf16_text.h"

namespace quorvel {
namespace {

// About a screenful of a list: enough for a screen reader to read on from, little to copy.
constexpr long kTextHeadBytes = 4096;
// An edit's text goes to screen readers whole up to this size; past it, only its start, as for
// a replaced text: a pasted or deleted gigabyte is not copied twice over.
constexpr long kChangeTextBytes = 1 << 20;
// An input method reads this much of a very long line around the caret, not all of it.
constexpr long kSurroundingBytes = 2048;
constexpr long kPast32Bits = 1L << 32;

long send(const QsciScintilla& view, unsigned int message, long wParam = 0, long lParam = 0) {
    return view.SendScintilla(message, static_cast<unsigned long>(wParam), lParam);
}

// The start of the character position falls in.
long characterStart(const QsciScintilla& view, long position) {
    if (position <= 0) {
        return 0;
    }
    if (position >= send(view, QsciScintillaBase::SCI_GETLENGTH)) {
        return send(view, QsciScintillaBase::SCI_GETLENGTH);
    }
    return send(view, QsciScintillaBase::SCI_POSITIONBEFORE,
                send(view, QsciScintillaBase::SCI_POSITIONAFTER, position));
}

}  // namespace

ListEdit::ListEdit(QWidget* parent) : QsciScintilla(parent) {
    installListAccessible();
    // Told after an edit, the widget would count characters from the text's start for its own
    // accessibility, twice an edit, listening or not; before one, it does not.
    SendScintilla(SCI_SETMODEVENTMASK, SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE);
    connect(this, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int position, int type, const char*, int length) {
                aboutToChange(position, type, length);
            });
    connect(this, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int) { uiUpdated(); });
}

QString ListEdit::textHead() {
    return textBetween(*this, 0, characterStart(*this, kTextHeadBytes));
}

void ListEdit::textReplaced(const QString& oldHead) {
    pending_.clear();
    if (!QAccessible::isActive() || !isVisible()) {
        caretOffset_ = -1;
        return;
    }
    QAccessibleTextUpdateEvent replaced(this, 0, oldHead, textHead());
    QAccessible::updateAccessibility(&replaced);
    caretOffset_ = int(offsetOfPosition(*this, send(*this, SCI_GETCURRENTPOS)));
    QAccessibleTextCursorEvent caret(this, caretOffset_);
    QAccessible::updateAccessibility(&caret);
}

const CharacterBlocks& ListEdit::characters() {
    countInserted();
    void* document = SendScintillaPtrResult(SCI_GETDOCPOINTER);
    if (document != charactersOf_ || characters_.bytes() != send(*this, SCI_GETLENGTH)) {
        characters_ = countCharacters(*this);
        charactersOf_ = document;
    }
    return characters_;
}

CharacterBlocks ListEdit::showDocument(void* document, CharacterBlocks characters) {
    countInserted();
    SendScintilla(SCI_SETDOCPOINTER, 0UL, document);
    charactersOf_ = document;
    return std::exchange(characters_, std::move(characters));
}

void ListEdit::countInserted() {
    if (insertedAt_ < 0) {
        return;
    }
    const long at = std::exchange(insertedAt_, -1);
    // Its length, from the document's: the notice's may have been cut to 32 bits.
    const long length = send(*this, SCI_GETLENGTH) - lengthBeforeInsertion_;
    characters_.inserted(at, length,
                         [this](long from, long to) { return textBytes(*this, from, to); });
}

void ListEdit::aboutToChange(int noticedPosition, int type, int noticedLength) {
    const bool inserted = (type & SC_MOD_BEFOREINSERT) != 0;
    if (!inserted && (type & SC_MOD_BEFOREDELETE) == 0) {
        return;
    }
    characters();
    // The widget's notices carry positions and lengths in 32 bits: in a text past 2 GiB they
    // are the low 32 bits of the real ones, which are then the only ones that fit (up to 4 GiB).
    // Past that, the text is counted again when next asked.
    const long textLength = send(*this, SCI_GETLENGTH);
    if (textLength >= kPast32Bits) {
        charactersOf_ = nullptr;
        return;
    }
    const auto widened = [](int value) { return static_cast<long>(static_cast<unsigned>(value)); };
    const long position = widened(noticedPosition);
    const long length = widened(noticedLength);
    if (QAccessible::isActive()) {
        tellLater(position, inserted, length);
    }
    if (inserted) {
        insertedAt_ = position;
        lengthBeforeInsertion_ = textLength;
    } else {
        characters_.removing(position, length,
                             [this](long from, long to) { return textBytes(*this, from, to); });
    }
}

void ListEdit::tellLater(long position, bool inserted, long length) {
    readInsertedText();
    PendingChange change;
    change.inserted = inserted;
    change.offset = int(offsetOfPosition(*this, position));
    change.position = position;
    if (change.inserted) {
        change.length = length;
    } else {
        change.text = textBetween(*this, position, toldEnd(position, length));
    }
    pending_.push_back(std::move(change));
    if (!tellQueued_) {
        tellQueued_ = true;
        QMetaObject::invokeMethod(this, &ListEdit::tellChanges, Qt::QueuedConnection);
    }
}

void ListEdit::readInsertedText() {
    for (PendingChange& change : pending_) {
        if (change.length >= 0) {
            change.text =
                textBetween(*this, change.position, toldEnd(change.position, change.length));
            change.length = -1;
        }
    }
}

long ListEdit::toldEnd(long position, long length) const {
    return length <= kChangeTextBytes ? position + length
                                      : characterStart(*this, position + kChangeTextBytes);
}

void ListEdit::tellChanges() {
    tellQueued_ = false;
    readInsertedText();
    std::vector<PendingChange> changes = std::exchange(pending_, {});
    for (const PendingChange& change : changes) {
        if (change.inserted) {
            QAccessibleTextInsertEvent event(this, change.offset, change.text);
            QAccessible::updateAccessibility(&event);
        } else {
            QAccessibleTextRemoveEvent event(this, change.offset, change.text);
            QAccessible::updateAccessibility(&event);
        }
    }
}

void ListEdit::uiUpdated() {
    countInserted();
    if (!QAccessible::isActive()) {
        caretOffset_ = selectionStart_ = selectionEnd_ = -1;
        return;
    }
    // The edits come first: the caret moved because of them.
    tellChanges();
    const int caret = int(offsetOfPosition(*this, send(*this, SCI_GETCURRENTPOS)));
    if (caret != caretOffset_) {
        caretOffset_ = caret;
        QAccessibleTextCursorEvent event(this, caret);
        QAccessible::updateAccessibility(&event);
    }
    const long from = send(*this, SCI_GETSELECTIONSTART);
    const long to = send(*this, SCI_GETSELECTIONEND);
    const int start = from == to ? caret : int(offsetOfPosition(*this, from));
    const int end = from == to ? caret : int(offsetOfPosition(*this, to));
    if ((start != end || selectionStart_ != selectionEnd_) &&
        (start != selectionStart_ || end != selectionEnd_)) {
        QAccessibleTextSelectionEvent event(this, start, end);
        QAccessible::updateAccessibility(&event);
    }
    selectionStart_ = start;
    selectionEnd_ = end;
}

QVariant ListEdit::inputMethodQuery(Qt::InputMethodQuery query) const {
    switch (query) {
        case Qt::ImSurroundingText:
        case Qt::ImCursorPosition:
        case Qt::ImAnchorPosition:
        case Qt::ImCurrentSelection:
        case Qt::ImAbsolutePosition:
            break;
        default:
            return QsciScintilla::inputMethodQuery(query);
    }
    auto& self = const_cast<ListEdit&>(*this);
    const long caret = send(*this, SCI_GETCURRENTPOS);
    const long anchor = send(*this, SCI_GETANCHOR);
    if (query == Qt::ImAbsolutePosition) {
        return int(offsetOfPosition(self, caret));
    }
    // The caret's line without its break, or as much of it around the caret as an input
    // method may want.
    const long line = send(*this, SCI_LINEFROMPOSITION, caret);
    long from = send(*this, SCI_POSITIONFROMLINE, line);
    long to = send(*this, SCI_GETLINEENDPOSITION, line);
    from = std::max(from, characterStart(*this, caret - kSurroundingBytes));
    to = std::min(to, characterStart(*this, caret + kSurroundingBytes));
    const auto unitsTo = [&](long position) {
        return int(utf16Length(textBytes(*this, from, std::clamp(position, from, to))));
    };
    switch (query) {
        case Qt::ImSurroundingText:
            return textBetween(*this, from, to);
        case Qt::ImCursorPosition:
            return unitsTo(caret);
        case Qt::ImAnchorPosition:
            return unitsTo(anchor);
        default:  // the selection, as far as it lies in that stretch
            return textBetween(*this, std::clamp(std::min(caret, anchor), from, to),
                               std::clamp(std::max(caret, anchor), from, to));
    }
}

}  // namespace quorvel
