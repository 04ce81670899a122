// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <Qsci/qsciscintilla.h>

#include <QString>
#include <vector>

#include "character_blocks.h"

namespace quorvel {

// The list's text view: the editor widget made to answer a key, an input method and a screen
// reader as fast at the end of a gigabyte list as at its start.
//
// The widget's own accessibility and input-method support count characters from the text's
// start, and its own accessibility runs on every edit and caret move whether or not a screen
// reader listens: here the widget is told of edits only before they are made (which its own
// accessibility does not hear), screen readers get the view's own interface (ListAccessible),
// and this class raises the text-changed, caret and selection events for it, only while one
// listens. An input method is given the caret's line, not the whole list.
class ListEdit : public QsciScintilla {
    Q_OBJECT

  public:
    explicit ListEdit(QWidget* parent = nullptr);

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

    // The start of the text, as far as an event should carry it: a list can be gigabytes.
    QString textHead();
    // The whole text was replaced (the widget took a new document): tells screen readers that
    // the text starting with oldHead gave way to this one, as a change at its start.
    void textReplaced(const QString& oldHead);

    // Where the characters of its document fall, kept up to date as it is edited; counted
    // afresh (a pass over the text) if it shows a document it was not given them for.
    const CharacterBlocks& characters();
    // Shows another document (SCI_SETDOCPOINTER), whose characters these are: gives those of
    // the one it showed.
    CharacterBlocks showDocument(void* document, CharacterBlocks characters);

  private:
    // An edit about to be made, told after it is made. Before an insertion its text is not
    // known: it is read once the insertion is made, by the next edit or when told.
    struct PendingChange {
        bool inserted = false;
        int offset = 0;
        QString text;
        long position = 0;
        long length = -1;  // of an insertion whose text is still to be read
    };
    void aboutToChange(int noticedPosition, int type, int noticedLength);
    void tellLater(long position, bool inserted, long length);
    void readInsertedText();
    // Where the text an edit tells ends: all of it, or the start of a big one.
    long toldEnd(long position, long length) const;
    void tellChanges();
    void uiUpdated();

    // The blocks are told of an insertion before it is made, and count it once it is made: by
    // the next edit, the next question, or the next update of the screen.
    void countInserted();

    CharacterBlocks characters_;
    void* charactersOf_ = nullptr;    // the document they are of
    long insertedAt_ = -1;            // the insertion still to count, if any
    long lengthBeforeInsertion_ = 0;  // of the text
    std::vector<PendingChange> pending_;
    bool tellQueued_ = false;
    int caretOffset_ = -1;
    int selectionStart_ = -1;
    int selectionEnd_ = -1;
};

}  // namespace quorvel
