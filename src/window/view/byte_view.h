// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "byte_buffer.h"
#include "character_blocks.h"
#include "cut_lines.h"
#include "encoding_codec.h"
#include "line_layout_memory.h"
#include "memory_gauge.h"
#include "text_codec.h"
#include "view_bytes.h"

class QsciScintillaBase;

namespace quorvel {

class ListEdit;

class DocumentLoader;

// The text view's content as bytes. The widget holds UTF-8. A text in an encoding of its own (the
// page's: windows-1251, Shift_JIS...) is shown decoded when every byte of it comes back from its
// UTF-8, and given back in that encoding, typed text included; otherwise, bytes that are valid
// UTF-8 go in as they are, other bytes are shown as Windows-1252 and given back in it. So bytes
// to view to bytes is the identity. A character typed that the list's encoding cannot store makes
// reading the text raise UnstorableCharacter, rather than change the rest of it.
//
// A command fills the view from a thread of its own. Its lines go into a new text that is built
// beside the widget (on yet another thread, as they come, when asked to) and takes the widget's
// place in one step once complete, so a big text never stalls the window, and a command that
// fails part way leaves the user's text as it was. Before the new text takes more memory, the
// gauge is asked whether there is that much: a text that would not fit is an error, not a
// process killed by the system.
// One thread at a time uses a ByteView; what it does to the widget runs on the widget's thread.
class ByteView {
  public:
    // How far a text given whole (replace) has gone into the new document: done of total.
    using ShowProgress = std::function<void(std::size_t done, std::size_t total)>;
    // stopPoint is called before each piece of a new text is built, from any thread: it may
    // throw to end the building (a command cancelled), and the widget keeps its text. showing is
    // told after each piece of a text given whole, and may throw the same way.
    explicit ByteView(ListEdit& widget, const MemoryGauge& memory = systemMemory(),
                      std::function<void()> stopPoint = {}, ShowProgress showing = {});
    ~ByteView();

    // Given the bytes appended so far, the size the whole text is expected to reach; 0 when
    // nothing is known.
    using SizeForecast = std::function<std::size_t(std::size_t appendedBytes)>;

    // Starts a new, empty text; the widget keeps showing its own until commit(). With
    // loadAsAppended, the lines appended next go into the new document as they come; a forecast,
    // when there is one, sizes it once instead of growing it.
    void clear(bool loadAsAppended = false, SizeForecast forecast = {});
    // The encoding of the new text's lines (the Encoding Standard's name), set after clear(). An
    // encoding other than UTF-8 and windows-1252 is tried first when the text is shown.
    void setEncoding(const std::string& encoding);
    // The encoding of the text the widget shows: that encoding, or UTF-8 or windows-1252.
    std::string listEncoding() const;
    // Adds a line and CR LF to the new text, or to the widget's when no new one was started.
    void appendLine(std::string_view line);
    // Replaces the whole text by text in an encoding already detected, at once.
    void replace(std::string text, ByteEncoding encoding);
    // Whether the new text is shown decoded from that encoding, where it comes back exactly.
    bool decodesNewTextFrom(const std::string& encoding) const;
    // The same as replace, with UTF-8 each of whose lines comes back exactly in the new text's
    // encoding, to encodedBytes in all: shown as it is, and given back in that encoding.
    void replaceDecoded(std::string utf8, std::size_t encodedBytes);
    void setBytes(std::string_view bytes);
    // The whole text, the new one if one is being built, without a copy when it is already in
    // the right encoding. A new text is shown first if it is being loaded as it comes.
    ViewBytes bytes();
    // The same, to be written: a text shown decoded from an encoding of its own, as it was shown,
    // comes in pieces encoded back as they are read, never whole.
    ViewBytes bytesToWrite();
    // Lets the new text's lines go where they are all still waiting, none shown: for a text about
    // to be replaced whole. Its encoding stays.
    void releaseWaitingText();
    // Shows the new text, or the lines appended to the widget's.
    void commit();
    // Drops the new text and the lines appended, if any, and the widget keeps its text. True when
    // there was something to drop.
    bool abandon();
    // From here on, the text the widget shows is kept when a new one takes its place, until
    // releaseHeldText(); restoreHeldText() shows it again, and says whether it had been replaced.
    void holdShownText();
    bool restoreHeldText();
    void releaseHeldText();
    // Shows an empty text at once, without a thread or a loader: for a text the widget could not
    // draw. Not while a new text is being built.
    void showEmpty();

  private:
    // What the bytes appended since the view was emptied have been so far: as long as they are
    // ASCII they read the same in either encoding and can go into the document at once.
    enum class Appended { Ascii, Utf8, Windows1252 };

    // Back to no lines appended since the view was emptied, and none loaded as they come.
    void forgetAppended();
    // The pieces decoded ahead of the loader, and how far that has come.
    void forgetDecodedAhead();
    // Asks the gauge for what the rest of the new text will need, as far as it can be told, and
    // what is about to be taken besides.
    void checkMemory(std::size_t aboutToTake = 0);
    void classifyPending();
    void handOver(bool last);
    void startLoader(std::size_t expectedBytes);
    // With tell, showing_ is told how far it has come.
    void load(std::string_view bytes, bool convert, bool releaseLoaded = false, bool tell = false);
    // Loads the text decoded from the new text's encoding, if all of it comes back exactly, and
    // says so; otherwise loads nothing, and the text is shown the usual way.
    bool loadDecoded(const EncodingCodec& codec, std::string_view bytes, bool tell = false);
    // With room for the text expected, times growth.
    void startLoaderFor(bool last, double growth = 1.0);
    // A text in an encoding of its own is decoded piece by piece as it comes, each piece on a
    // thread of its own while the command goes on, a few at a time, and loaded in order; its
    // bytes are given back as their pieces are loaded, and if a piece does not come back
    // exactly, they are had back from the loader and the whole text is loaded again the usual
    // way.
    void handOverDecoding(bool last);
    // Starts decoding the pending lines' whole pieces not yet started (at the end, all of them).
    void decodeAhead(bool last);
    // Loads the decoded pieces that are ready, in order; with wait, all of them.
    void deliverDecoded(bool wait);
    void deliverOne();
    // Puts the bytes of the pieces loaded back in pending_, from the loader's text, and gives the
    // loader up.
    void regainLoadedBytes();
    // The text of a document that no widget shows, valid while it is held.
    std::string_view unshownText(void* document);
    // A loader with room for roomBytes, given bytes.
    void startLoading(std::string_view bytes, ByteEncoding encoding, std::size_t roomBytes);
    // Replaces the whole text, at once: text in encoding, or, with decodedFrom, UTF-8 decoded
    // from that many bytes in the new text's encoding.
    void replaceWhole(std::string text, ByteEncoding encoding,
                      std::optional<std::size_t> decodedFrom);
    // Raises Exception, as requireMemory does, when the widget could not lay out the longest line
    // loaded, and gives the loader up; otherwise shows its text.
    void finishLoader(ByteEncoding encoding);
    void addToLoader(std::string piece);
    // Puts the document in the widget, whose thread is asked to do it, and frees the one it had.
    void show(void* document, CharacterBlocks characters, ByteEncoding encoding,
              CutLines cuts = {});
    // Freeing a big text takes a while: a thread of its own does it while the window and the
    // command go on, one text at a time.
    void releaseLater(void* document);
    // Runs freeing on that thread, once what it was freeing before is freed.
    void inBackground(std::function<void()>&& freeing);
    // Gives up the loader, if any, on that thread.
    void dropLoader();
    // The widget's thread. Returns the document the widget had, with a reference to drop, and
    // leaves its characters and cut lines in characters and cuts. A text with lines cut cannot be
    // edited: what is kept of them would no longer say where it goes.
    void* attach(void* document, CharacterBlocks& characters, ByteEncoding encoding,
                 CutLines& cuts);
    std::string_view widgetUtf8() const;
    ViewBytes widgetBytes() const;
    void stopPoint() const {
        if (stopPoint_) {
            stopPoint_();
        }
    }

    ListEdit& widget_;
    // Reads documents no widget shows; made when first needed, never shown.
    std::unique_ptr<QsciScintillaBase> reader_;
    const MemoryGauge& memory_;
    std::function<void()> stopPoint_;
    ShowProgress showing_;
    // The text a command replaced, while it is held: its document (with a reference of ours) and
    // how it was shown.
    struct HeldText {
        void* document = nullptr;
        CharacterBlocks characters;
        ByteEncoding encoding = ByteEncoding::Utf8;
        std::string codecEncoding;  // the list's own encoding, if it was shown decoded
        std::optional<std::size_t> decodedBytes;
        CutLines cuts;
    };
    bool holding_ = false;
    HeldText held_;
    std::future<void> freeing_;
    ByteEncoding encoding_ = ByteEncoding::Utf8;  // of the widget's text
    // The encoding of the widget's text, where it is shown decoded from one of its own.
    std::optional<EncodingCodec> listCodec_;
    // The same for the new text, until it is known not to come back exactly.
    std::optional<EncodingCodec> newCodec_;
    // How many bytes the widget's text was decoded from, where it was: as it was shown, it
    // encodes back to them exactly.
    std::optional<std::size_t> decodedBytes_;
    // Pieces of the pending lines being decoded, in order: each its UTF-8, or none where it does
    // not come back exactly; how many have been loaded, up to where in pending_ they go, and
    // whether one did not come back.
    struct DecodingPiece {
        std::size_t end = 0;  // in pending_
        std::future<std::optional<std::string>> utf8;
    };
    std::vector<DecodingPiece> decodedAhead_;
    std::size_t delivered_ = 0;
    std::size_t decodedAheadTo_ = 0;
    // Of pending_, the bytes whose decoded form is in the loader: given back to the system.
    std::size_t loadedTo_ = 0;
    bool decodeFailed_ = false;
    bool decodingLast_ = false;  // all the text's lines are pending
    bool replacing_ = false;     // a new text is being built
    ByteBuffer pending_;
    std::size_t appendedBytes_ = 0;  // of the new text so far
    std::size_t appendedLines_ = 0;
    std::size_t longestAppended_ = 0;  // line of the new text so far, as appended
    // What its lines longer than the widget shows have beyond that, so far.
    std::size_t appendedBeyondCut_ = 0;
    std::size_t checkedAt_ = 0;  // appendedBytes_ at the last memory check
    std::size_t classified_ = 0;
    Appended appended_ = Appended::Ascii;
    bool loadAsAppended_ = false;
    SizeForecast forecast_;
    std::unique_ptr<DocumentLoader> loader_;
    // Of the text given to the loader, as the widget will hold it.
    LongestLine loaded_;
    LineCutter cutter_;
    // The rest of the lines the widget's text shows cut.
    CutLines cuts_;
};

}  // namespace quorvel
