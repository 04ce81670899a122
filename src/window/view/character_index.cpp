// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "character_index.h"

#include <Qsci/qsciscintilla.h>

#include <QByteArray>
#include <algorithm>
#include <string_view>

#include "list_edit.h"
#include "utf16_text.h"

namespace quorvel {
namespace {

// Read at a time when counting a document through.
constexpr long kCountedBytes = 1 << 20;

long send(const QsciScintilla& view, unsigned int message, long wParam = 0, long lParam = 0) {
    return view.SendScintilla(message, static_cast<unsigned long>(wParam), lParam);
}

}  // namespace

long offsetOfPosition(ListEdit& view, long position) {
    const CharacterBlocks& blocks = view.characters();
    // A position before the text or past its end counts as the nearest end, so the block found
    // always starts at or before it.
    position = std::clamp(position, 0L, blocks.bytes());
    const CharacterBlocks::Place block = blocks.blockAtPosition(position);
    // Only the bytes from the block's start are counted: for a block at position 40000 with offset
    // 30000, position 40010 costs a count of ten bytes.
    return block.offset + static_cast<long>(utf16Length(textBytes(view, block.position, position)));
}

long positionOfOffset(ListEdit& view, long offset) {
    const CharacterBlocks& blocks = view.characters();
    offset = std::clamp(offset, 0L, blocks.units());
    const CharacterBlocks::Place block = blocks.blockAtOffset(offset);
    // How many bytes the offset spans is known only by counting, so the whole block is fetched.
    // The bytes are used at once, as the widget's next answer may move them.
    const std::string_view bytes = textBytes(view, block.position, block.position + block.bytes);
    return block.position + static_cast<long>(utf8LengthOfUnits(
                                bytes, static_cast<std::size_t>(offset - block.offset)));
}

long characterCount(ListEdit& view) {
    return view.characters().units();
}

std::string_view textBytes(const QsciScintilla& view, long from, long to) {
    if (to <= from) {
        return {};
    }
    // The message takes a start and a length, not an end, and gives the address back as a number.
    const long bytes = view.SendScintilla(QsciScintillaBase::SCI_GETRANGEPOINTER,
                                          static_cast<unsigned long>(from), to - from);
    return {reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(to - from)};
}

CharacterBlocks countCharacters(const QsciScintilla& view) {
    CharacterBlocks blocks;
    const long length = send(view, QsciScintillaBase::SCI_GETLENGTH);
    // A document of 2.5 MiB is read in three pieces, the last of half a MiB. A piece may end
    // inside a character, which append allows for.
    for (long at = 0; at < length; at += kCountedBytes) {
        blocks.append(textBytes(view, at, std::min(length, at + kCountedBytes)));
    }
    return blocks;
}

QString textBetween(const QsciScintilla& view, long from, long to) {
    if (to <= from) {
        return {};
    }
    // Scintilla ends the range with a NUL.
    QByteArray bytes(qsizetype(to - from + 1), Qt::Uninitialized);
    view.SendScintilla(QsciScintillaBase::SCI_GETTEXTRANGE, from, to, bytes.data());
    // The length given leaves out the closing NUL, and keeps text that follows a NUL within the
    // range.
    return QString::fromUtf8(bytes.constData(), qsizetype(to - from));
}

}  // namespace quorvel
