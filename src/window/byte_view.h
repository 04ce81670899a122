// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "byte_buffer.h"
#include "text_codec.h"

class QsciScintilla;

namespace quorvel {

class DocumentLoader;

// The text view's content as bytes. The widget holds UTF-8: bytes that are valid UTF-8 go in as
// they are, other bytes are shown as Windows-1252 and given back in it, so bytes to view to bytes
// is the identity.
//
// A command fills the view from a thread of its own. Its lines go into a document that is built
// beside the widget (on yet another thread, as they come, when the view was emptied for them)
// and takes the widget's place in one step at the end, so a big text never stalls the window.
// One thread at a time uses a ByteView; what it does to the widget runs on the widget's thread.
class ByteView {
  public:
    explicit ByteView(QsciScintilla& widget);
    ~ByteView();

    // Given the bytes appended so far, the size the whole text is expected to reach; 0 when
    // nothing is known.
    using SizeForecast = std::function<std::size_t(std::size_t appendedBytes)>;

    // Empties the view. With loadAsAppended, the lines appended next go into the new document
    // as they come; a forecast, when there is one, sizes it once instead of growing it.
    void clear(bool loadAsAppended = false, SizeForecast forecast = {});
    void appendLine(std::string_view line);
    // Replaces the whole text by text in an encoding already detected.
    void replace(std::string text, ByteEncoding encoding);
    void setBytes(std::string_view bytes);
    // Calls use(bytes) with the whole text, appended lines included, without copying it when the
    // text is already in the right encoding.
    void withBytes(const std::function<void(std::string_view)>& use);
    // Puts the appended lines into the widget.
    void flush();

  private:
    // What the bytes appended since the view was emptied have been so far: as long as they are
    // ASCII they read the same in either encoding and can go into the document at once.
    enum class Appended { Ascii, Utf8, Windows1252 };

    // Back to no lines appended since the view was emptied, and none loaded as they come.
    void forgetAppended();
    void classifyPending();
    void handOver(bool last);
    void startLoader(std::size_t expectedBytes);
    void load(std::string_view bytes, bool convert, bool releaseLoaded = false);
    // With releaseLoaded, bytes belong to the view and are given up as they are loaded.
    void startLoading(std::string_view bytes, ByteEncoding encoding, bool releaseLoaded = false);
    void finishLoader(ByteEncoding encoding);
    // Puts the document in the widget, whose thread is asked to do it, and frees the one it had.
    void show(void* document, ByteEncoding encoding);
    // The widget's thread. Returns the document the widget had, with a reference to drop.
    void* attach(void* document, ByteEncoding encoding);
    bool widgetEmpty() const;
    std::string_view widgetUtf8() const;
    void useWidgetBytes(const std::function<void(std::string_view)>& use) const;

    QsciScintilla& widget_;
    ByteEncoding encoding_ = ByteEncoding::Utf8;  // of the widget's text
    ByteBuffer pending_;
    std::size_t classified_ = 0;
    Appended appended_ = Appended::Ascii;
    bool loadAsAppended_ = false;
    SizeForecast forecast_;
    std::unique_ptr<DocumentLoader> loader_;
};

}  // namespace quorvel
