// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <string_view>

#include "character_blocks.h"

class QsciScintilla;

namespace quorvel {

class ListEdit;

// Character offsets in the view's text, as screen readers and input methods count them (UTF-16
// code units, as in a QString), against the byte positions the widget counts in: through the
// blocks the view keeps of its document (ListEdit::characters), a search of the blocks and a
// count within one.
long offsetOfPosition(ListEdit& view, long position);
// The position of the character that offset falls in (its start, for half a surrogate pair).
long positionOfOffset(ListEdit& view, long offset);
long characterCount(ListEdit& view);

// The widget's bytes between two positions, valid until the widget is next asked (the range is
// made whole in its buffer, which moves the gap at most that far).
std::string_view textBytes(const QsciScintilla& view, long from, long to);
// The blocks of the widget's document, counted from its text: for a document that came
// without them.
CharacterBlocks countCharacters(const QsciScintilla& view);

// The text between two byte positions, as a QString (copied, not moving the editor's gap).
QString textBetween(const QsciScintilla& view, long from, long to);

}  // namespace quorvel
