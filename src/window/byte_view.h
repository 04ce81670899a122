// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "byte_buffer.h"
#include "text_codec.h"

class QsciScintilla;

namespace quorvel {

// The text view's content as bytes. The widget holds UTF-8: bytes that are valid UTF-8 go in as
// they are, other bytes are shown as Windows-1252 and given back in it, so bytes to view to bytes
// is the identity. Appended lines wait in a buffer and go into the widget in one piece, since
// the widget is slow to take text a line at a time.
class ByteView {
  public:
    explicit ByteView(QsciScintilla& widget);

    void clear();
    void appendLine(std::string_view line);
    void setBytes(std::string_view bytes);
    // Calls use(bytes) with the whole text, appended lines included, without copying it when the
    // widget's own buffer is already in the right encoding.
    void withBytes(const std::function<void(std::string_view)>& use);
    // Puts the appended lines into the widget.
    void flush();

  private:
    std::string_view widgetUtf8() const;

    QsciScintilla& widget_;
    ByteEncoding encoding_ = ByteEncoding::Utf8;
    ByteBuffer pending_;
};

}  // namespace quorvel
