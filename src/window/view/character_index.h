// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

class QsciScintilla;

namespace quorvel {

// Character offsets in the view's text, as screen readers and input methods count them (UTF-16
// code units, as in a QString), against the byte positions the widget counts in. Counting from
// the text's start would walk a gigabyte list byte by byte on every key; instead the document
// keeps, beside its line starts, how many code units come before each line, up to date as the
// text is loaded and edited, so a conversion costs a search of the lines and a walk within one.
//
// The first use on a document sets that index up (a pass over the text); a document keeps it
// from then on.
void ensureCharacterIndex(QsciScintilla& view);
long offsetOfPosition(QsciScintilla& view, long position);
// The position of the character that offset falls in (its start, for half a surrogate pair).
long positionOfOffset(QsciScintilla& view, long offset);
long characterCount(QsciScintilla& view);

// The text between two byte positions, as a QString (copied, not moving the editor's gap).
QString textBetween(const QsciScintilla& view, long from, long to);

}  // namespace quorvel
