// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <chrono>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

#include "file_encoding.h"
#include "memory_gauge.h"
#include "text_codec.h"
#include "view_bytes.h"

namespace quorvel {

// What the scan and the conversion need of the main window: its text view, its status line and
// the sort option. The window implements it; tests use a headless one.
class ExtractView {
  public:
    virtual ~ExtractView() = default;

    virtual void clearView() = 0;
    // Adds the line and CR LF at the end of the view's text.
    virtual void appendLine(std::string_view line) = 0;
    virtual std::string viewText() const = 0;
    virtual void setViewText(std::string text) = 0;
    // The view's whole text, without a copy where the view can avoid one; valid until the view
    // changes.
    virtual ViewBytes viewBytes() = 0;
    // Replaces the view's whole text with text whose encoding is already known, so that it is
    // not detected again.
    virtual void setViewText(std::string text, ByteEncoding encoding) = 0;
    // Whether the view can take lines in the encoding given as the UTF-8 they decode to, being the
    // encoding of the lines it was given last (setTextEncoding): a sort that decodes them gives
    // them so, and is spared encoding them back.
    virtual bool takesDecodedText(const std::string& /*encoding*/) const { return false; }
    // Replaces the view's whole text with UTF-8 each of whose lines comes back exactly in that
    // encoding, to encodedBytes in all; only where the view takes it.
    // NOLINTNEXTLINE(performance-unnecessary-value-param): the text is the view's from here on.
    virtual void setDecodedViewText(std::string /*utf8*/, std::size_t /*encodedBytes*/) {
        throw std::logic_error("this view takes no decoded text");
    }
    // The view's text, read, is about to be replaced whole, and need not be kept meanwhile: a view
    // may let it go where it is not shown.
    virtual void releaseViewText() {}
    // Writes the view's whole text, byte for byte, to the named file.
    virtual void saveViewText(const std::string& fileName) = 0;
    // The encoding of the lines the command appends next (the Encoding Standard's name, as the
    // page or the working file was found to be in): a view may show them in it.
    virtual void setTextEncoding(const std::string& /*encoding*/) {}
    // The encoding the conversion reads the working file in: found from its bytes, unless the
    // view knows it.
    virtual std::string workingFileEncoding(const std::string& path) {
        return detectFileEncoding(path).name;
    }
    virtual void setStatusText(std::string_view text) = 0;
    virtual bool sortChecked() const = 0;
    virtual void focusView() = 0;
    // How far a command has read its input (the page, or the working file): a view may size
    // itself by it for the lines still to come. A stop point, as checkStop().
    virtual void inputRead(std::size_t /*readBytes*/, std::size_t /*totalBytes*/) {}
    // How far a long step after the reading has come (the sort), in units of which there are
    // total; called from the step's threads. A stop point, as checkStop().
    virtual void workDone(std::size_t /*done*/, std::size_t /*total*/) {}
    // Where the command may be ended by the user: the view throws CommandCancelled when asked
    // to stop it. The work calls it often enough for a stop to come within a fraction of a
    // second, and leaves nothing half done when it throws.
    virtual void checkStop() const {}
    // What tells whether there is memory for a big text before it is taken.
    virtual const MemoryGauge& memory() const { return systemMemory(); }
    // A wait during which the window is not serviced; the window does it on its own thread.
    virtual void pauseUnserviced(std::chrono::milliseconds duration) {
        std::this_thread::sleep_for(duration);
    }
};

}  // namespace quorvel
