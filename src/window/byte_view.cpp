// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "byte_view.h"

#include <Qsci/qsciscintilla.h>

namespace quorvel {

ByteView::ByteView(QsciScintilla& widget) : widget_(widget) {
    setBytes({});
}

void ByteView::clear() {
    pending_ = ByteBuffer();
    setBytes({});
}

void ByteView::appendLine(std::string_view line) {
    pending_.append(line);
    pending_.append("\r\n");
}

void ByteView::flush() {
    if (pending_.size() == 0) {
        return;
    }
    // The commands empty the view before they append, so this is nearly always one set.
    ByteBuffer appended = std::move(pending_);
    pending_ = ByteBuffer();
    if (widget_.SendScintilla(QsciScintillaBase::SCI_GETTEXTLENGTH) == 0) {
        setBytes(appended.view());
        return;
    }
    std::string whole;
    withBytes([&whole](std::string_view bytes) { whole = bytes; });
    whole.append(appended.view());
    setBytes(whole);
}

void ByteView::setBytes(std::string_view bytes) {
    // The new text replaces the lines still waiting too; they are freed only on return, in
    // case bytes lies in them.
    const ByteBuffer replaced = std::move(pending_);
    pending_ = ByteBuffer();
    encoding_ = detectEncoding(bytes);
    std::string converted;
    if (encoding_ == ByteEncoding::Windows1252) {
        converted = windows1252ToUtf8(bytes);
        bytes = converted;
    }
    // A new text is not an edit: it leaves no undo step, and no copy of itself in the history.
    widget_.SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 0UL);
    widget_.SendScintilla(QsciScintillaBase::SCI_CLEARALL);
    if (!bytes.empty()) {
        widget_.SendScintilla(QsciScintillaBase::SCI_APPENDTEXT,
                              static_cast<unsigned long>(bytes.size()), bytes.data());
    }
    widget_.SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    // The horizontal scroll range follows the widest line shown since it was last reset.
    widget_.SendScintilla(QsciScintillaBase::SCI_SETSCROLLWIDTH, 1UL);
    widget_.SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 1UL);
}

std::string_view ByteView::widgetUtf8() const {
    const auto length =
        static_cast<std::size_t>(widget_.SendScintilla(QsciScintillaBase::SCI_GETTEXTLENGTH));
    if (length == 0) {
        return {};
    }
    const auto* text = reinterpret_cast<const char*>(
        widget_.SendScintilla(QsciScintillaBase::SCI_GETCHARACTERPOINTER));
    return {text, length};
}

void ByteView::withBytes(const std::function<void(std::string_view)>& use) {
    if (pending_.size() != 0 && widget_.SendScintilla(QsciScintillaBase::SCI_GETTEXTLENGTH) == 0) {
        // The waiting lines are the whole text, as bytes already: no need to set them first.
        use(pending_.view());
        return;
    }
    flush();
    const std::string_view utf8 = widgetUtf8();
    if (encoding_ == ByteEncoding::Utf8) {
        use(utf8);
        return;
    }
    std::string legacy;
    // A character typed that Windows-1252 cannot hold: the whole text is given in UTF-8, as it
    // shows, rather than losing that character.
    use(utf8ToWindows1252(utf8, legacy) ? std::string_view(legacy) : utf8);
}

}  // namespace quorvel
