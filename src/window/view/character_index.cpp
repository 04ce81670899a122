// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "character_index.h"

#include <Qsci/qsciscintilla.h>

#include <QByteArray>
#include <algorithm>

namespace quorvel {
namespace {

constexpr long kUtf16 = QsciScintillaBase::SC_LINECHARACTERINDEX_UTF16;

long send(QsciScintilla& view, unsigned int message, long wParam = 0, long lParam = 0) {
    return view.SendScintilla(message, static_cast<unsigned long>(wParam), lParam);
}

long lineCount(QsciScintilla& view) {
    return send(view, QsciScintillaBase::SCI_GETLINECOUNT);
}

}  // namespace

void ensureCharacterIndex(QsciScintilla& view) {
    if ((send(view, QsciScintillaBase::SCI_GETLINECHARACTERINDEX) & kUtf16) == 0) {
        send(view, QsciScintillaBase::SCI_ALLOCATELINECHARACTERINDEX, kUtf16);
    }
}

long offsetOfPosition(QsciScintilla& view, long position) {
    ensureCharacterIndex(view);
    const long length = send(view, QsciScintillaBase::SCI_GETLENGTH);
    position = std::clamp(position, 0L, length);
    const long line = send(view, QsciScintillaBase::SCI_LINEFROMPOSITION, position);
    const long lineStart = send(view, QsciScintillaBase::SCI_POSITIONFROMLINE, line);
    return send(view, QsciScintillaBase::SCI_INDEXPOSITIONFROMLINE, line, kUtf16) +
           send(view, QsciScintillaBase::SCI_COUNTCODEUNITS, lineStart, position);
}

long positionOfOffset(QsciScintilla& view, long offset) {
    ensureCharacterIndex(view);
    offset = std::clamp(offset, 0L, characterCount(view));
    const long line =
        std::min(send(view, QsciScintillaBase::SCI_LINEFROMINDEXPOSITION, offset, kUtf16),
                 lineCount(view) - 1);
    const long lineOffset = send(view, QsciScintillaBase::SCI_INDEXPOSITIONFROMLINE, line, kUtf16);
    const long lineStart = send(view, QsciScintillaBase::SCI_POSITIONFROMLINE, line);
    const long units = offset - lineOffset;
    long position = send(view, QsciScintillaBase::SCI_POSITIONRELATIVECODEUNITS, lineStart, units);
    // Inside a surrogate pair, no position is that far: the pair's own start is meant.
    if (position <= lineStart && units > 0) {
        position =
            send(view, QsciScintillaBase::SCI_POSITIONRELATIVECODEUNITS, lineStart, units - 1);
    }
    return position;
}

QString textBetween(const QsciScintilla& view, long from, long to) {
    if (to <= from) {
        return {};
    }
    // Scintilla ends the range with a NUL.
    QByteArray bytes(qsizetype(to - from + 1), Qt::Uninitialized);
    view.SendScintilla(QsciScintillaBase::SCI_GETTEXTRANGE, from, to, bytes.data());
    return QString::fromUtf8(bytes.constData(), qsizetype(to - from));
}

long characterCount(QsciScintilla& view) {
    ensureCharacterIndex(view);
    return send(view, QsciScintillaBase::SCI_INDEXPOSITIONFROMLINE, lineCount(view), kUtf16);
}

}  // namespace quorvel
