// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "byte_view.h"

#include <Qsci/qsciscintilla.h>

#include <QAccessible>
#include <QScopeGuard>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <variant>
#include <vector>

#include "background_work.h"
#include "document_loader.h"
#include "exceptions.h"
#include "list_edit.h"
#include "piecewise_codec.h"

namespace quorvel {
namespace {

// Lines go to the document in pieces of this size; a few wait at most.
constexpr std::size_t kPieceBytes = 4 << 20;

// The room a new document has past the text it is made for.
constexpr std::size_t kRoomBytes = 64 << 10;

// The document keeps where each line starts, and grows that list by copying it.
constexpr std::size_t kIndexBytesPerLine = 16;

// Plain text without a style byte per character, and positions that hold past 2 GiB.
constexpr long kDocumentOptions = QsciScintillaBase::SC_DOCUMENTOPTION_STYLES_NONE |
                                  QsciScintillaBase::SC_DOCUMENTOPTION_TEXT_LARGE;

// Gives the whole memory pages inside bytes back to the system; their content is gone and must not
// be read again. The pages the range only shares with its neighbours are kept.
void releasePages(std::string_view bytes) {
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(bytes.data());
    const std::uintptr_t from = (begin + page - 1) / page * page;
    const std::uintptr_t to = (begin + bytes.size()) / page * page;
    if (from < to) {
        ::madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
    }
}

std::size_t lineCount(std::string_view text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// The first character of valid UTF-8 that Windows-1252 has no byte for, with its line.
UnstorableCharacter notInWindows1252(std::string_view utf8) {
    std::string ignored;
    std::size_t line = 1;
    for (std::size_t at = 0; at < utf8.size();) {
        const std::size_t length = utf8SequenceLength(utf8[at]);
        const std::string_view one = utf8.substr(at, length);
        if (!utf8ToWindows1252(one, ignored)) {
            return {utf8CodePoint(one), line, "windows-1252"};
        }
        if (utf8[at] == '\n') {
            ++line;
        }
        at += length;
    }
    return {0, line, "windows-1252"};
}

// A line as long as the widget will have it at most, shown cut if longer.
std::size_t shownLineBytes(std::size_t lineBytes) {
    return std::min(lineBytes, kLongestShownLine + kCutMark.size() + 2);
}

}  // namespace

ByteView::ByteView(ListEdit& widget, const MemoryGauge& memory, std::function<void()> stopPoint,
                   ShowProgress showing)
    : widget_(widget),
      memory_(memory),
      stopPoint_(std::move(stopPoint)),
      showing_(std::move(showing)) {
    const long document =
        widget_.SendScintilla(QsciScintillaBase::SCI_CREATEDOCUMENT, 0UL, kDocumentOptions);
    show(reinterpret_cast<void*>(document), {}, ByteEncoding::Utf8);
}

ByteView::~ByteView() {
    releaseHeldText();
    if (freeing_.valid()) {
        freeing_.wait();
    }
}

void ByteView::holdShownText() {
    releaseHeldText();
    holding_ = true;
}

void ByteView::releaseHeldText() {
    holding_ = false;
    if (held_.document != nullptr) {
        releaseLater(held_.document);
    }
    held_ = {};
}

void ByteView::dropLoader() {
    if (!loader_) {
        return;
    }
    // Its thread may be in the middle of a piece, which it cannot leave.
    inBackground([loader = std::shared_ptr<DocumentLoader>(std::move(loader_))]() mutable {
        loader.reset();
    });
}

void ByteView::releaseLater(void* document) {
    inBackground([this, document] {
        widget_.SendScintilla(QsciScintillaBase::SCI_RELEASEDOCUMENT, 0UL, document);
    });
}

void ByteView::inBackground(std::function<void()>&& freeing) {
    if (freeing_.valid()) {
        freeing_.wait();
    }
    try {
        // Moved, so that what it holds is freed there and nowhere else.
        freeing_ = std::async(std::launch::async, std::move(freeing));
    } catch (const std::system_error&) {
        freeing();  // no thread to be had: here, then
    }
}

bool ByteView::restoreHeldText() {
    if (held_.document == nullptr) {
        return false;
    }
    HeldText held = std::exchange(held_, {});
    holding_ = false;
    void* replaced = nullptr;
    onThreadOf(&widget_, [&] {
        replaced = attach(held.document, held.characters, held.encoding, held.cuts);
    });
    releaseLater(replaced);
    listCodec_.reset();
    decodedBytes_ = held.decodedBytes;
    if (!held.codecEncoding.empty()) {
        listCodec_ = EncodingCodec::open(held.codecEncoding);
    }
    return true;
}

void ByteView::showEmpty() {
    abandon();
    const long document =
        widget_.SendScintilla(QsciScintillaBase::SCI_CREATEDOCUMENT, 0UL, kDocumentOptions);
    show(reinterpret_cast<void*>(document), {}, ByteEncoding::Utf8);
    listCodec_.reset();
    decodedBytes_.reset();
}

void ByteView::clear(bool loadAsAppended, SizeForecast forecast) {
    abandon();
    replacing_ = true;
    loadAsAppended_ = loadAsAppended;
    forecast_ = std::move(forecast);
}

void ByteView::forgetAppended() {
    dropLoader();
    forgetDecodedAhead();
    classified_ = 0;
    appended_ = Appended::Ascii;
    loadAsAppended_ = false;
    forecast_ = {};
    appendedBytes_ = 0;
    appendedLines_ = 0;
    longestAppended_ = 0;
    appendedBeyondCut_ = 0;
    checkedAt_ = 0;
}

void ByteView::forgetDecodedAhead() {
    decodedAhead_.clear();  // waits for the pieces still being decoded
    delivered_ = 0;
    decodedAheadTo_ = 0;
    loadedTo_ = 0;
    decodeFailed_ = false;
}

void ByteView::setEncoding(const std::string& encoding) {
    newCodec_.reset();
    if (decodedByCodec(encoding)) {
        newCodec_ = EncodingCodec::open(encoding);
    }
}

std::string ByteView::listEncoding() const {
    if (listCodec_) {
        return listCodec_->encoding();
    }
    return encoding_ == ByteEncoding::Utf8 ? "UTF-8" : "windows-1252";
}

bool ByteView::abandon() {
    const bool dropped = replacing_ || loader_ || pending_.size() != 0;
    newCodec_.reset();
    forgetAppended();
    pending_ = ByteBuffer();
    replacing_ = false;
    return dropped;
}

void ByteView::appendLine(std::string_view line) {
    const std::size_t lineBytes = line.size() + 2;
    appendedBytes_ += lineBytes;
    ++appendedLines_;
    longestAppended_ = std::max(longestAppended_, lineBytes);
    if (lineBytes > kLongestShownLine) {
        appendedBeyondCut_ += lineBytes - kLongestShownLine;
    }
    // A line of a piece's size or more has the memory checked before it is taken, its layout
    // included.
    if (appendedBytes_ - checkedAt_ >= kPieceBytes) {
        checkMemory(lineBytes >= kPieceBytes ? pending_.growthFor(lineBytes) : 0);
    }
    pending_.append(line);
    pending_.append("\r\n");
    if (loadAsAppended_ && pending_.size() >= kPieceBytes) {
        handOver(false);
    }
}

void ByteView::checkMemory(std::size_t aboutToTake) {
    checkedAt_ = appendedBytes_;
    if (appendedBytes_ == 0) {
        return;
    }
    const std::size_t expected =
        std::max(forecast_ ? forecast_(appendedBytes_) : 0, appendedBytes_);
    const double linesPerByte = double(appendedLines_) / double(appendedBytes_);
    const std::size_t comingBytes = expected - appendedBytes_;
    const auto comingLines = static_cast<std::size_t>(double(comingBytes) * linesPerByte);
    // The bytes still to come, twice over if they are shown converted (three times, decoded from
    // an encoding of their own: should a piece not come back, the bytes are had back beside
    // their UTF-8, and shown converted), the document's index of
    // where each line starts, the rest of the lines shown cut, kept beside the document as they
    // are loaded, and the layout of the longest line so far (checked again once all is loaded).
    const std::size_t perByte = newCodec_ ? 3 : appended_ == Appended::Windows1252 ? 2 : 1;
    const std::size_t restsToKeep =
        appendedBeyondCut_ - std::min(appendedBeyondCut_, cutter_.keptBytes());
    // A line longer than a piece is decoded as one piece: its copy, its UTF-16, its bytes encoded
    // back and its UTF-8 (three bytes a unit, set aside at once) are held together, some five
    // times its bytes in an encoding of two bytes a character; its rest is kept once that is over.
    const std::size_t decoding =
        newCodec_ && longestAppended_ > kPieceBytes ? 5 * longestAppended_ : 0;
    requireMemory(memory_, aboutToTake + comingBytes * perByte + comingLines * kIndexBytesPerLine +
                               std::max(restsToKeep, decoding) +
                               lineLayoutBytes(shownLineBytes(longestAppended_)));
}

void ByteView::classifyPending() {
    const std::string_view fresh = pending_.view().substr(classified_);
    classified_ = pending_.size();
    // Appends are whole lines, and no UTF-8 sequence spans a line break, so the pieces can be
    // judged one by one.
    if (appended_ != Appended::Windows1252 && !isValidUtf8(fresh)) {
        appended_ = Appended::Windows1252;
    } else if (appended_ == Appended::Ascii && !isAscii(fresh)) {
        appended_ = Appended::Utf8;
    }
}

void ByteView::handOver(bool last) {
    classifyPending();
    if (newCodec_) {
        handOverDecoding(last);
        return;
    }
    // UTF-8 beyond ASCII would read otherwise if a later line turned out not to be UTF-8: it
    // waits until the whole text is known.
    if (appended_ == Appended::Utf8 && !last) {
        return;
    }
    if (!loader_) {
        startLoaderFor(last);
    }
    load(pending_.view(), appended_ == Appended::Windows1252, last);
    if (last) {
        pending_ = ByteBuffer();
    } else {
        pending_.clear();
    }
    classified_ = 0;
}

void ByteView::startLoaderFor(bool last, double growth) {
    // Room set aside is memory taken at once, so only as much as the text will need.
    const std::size_t expected = forecast_ ? forecast_(pending_.size()) : 0;
    const auto text = static_cast<std::size_t>(
        double(last ? pending_.size() : std::max(expected, pending_.size())) * growth);
    // What lines shown cut have beyond the cut is kept beside the document, not in it.
    startLoader(text - std::min(text, appendedBeyondCut_));
}

void ByteView::handOverDecoding(bool last) {
    decodingLast_ = last;
    decodeAhead(last);
    if (!last) {
        return;
    }
    deliverDecoded(true);
    if (decodeFailed_) {
        // Shown the usual way instead, from the start.
        regainLoadedBytes();
        newCodec_.reset();
        startLoader(pending_.size() - std::min(pending_.size(), appendedBeyondCut_));
        load(pending_.view(), appended_ == Appended::Windows1252, true);
    }
    forgetDecodedAhead();
    pending_ = ByteBuffer();
    classified_ = 0;
}

void ByteView::startLoader(std::size_t expectedBytes) {
    // A loader is a document of its own, not yet any widget's: Scintilla makes it for filling
    // away from the window's thread, so it is asked for here rather than on that thread, where
    // setting its room aside would stall the window. For a big text that takes a while (the
    // room is cleared), so it is made on a thread of its own, and a stop asked for meanwhile ends
    // the wait; the loader is released there once made.
    // A little room past the text: the document's buffer is handed out whole (to save, to
    // search) only with room for one more byte, and a buffer without it would be copied whole to
    // make some, on the window's thread.
    const std::size_t room = expectedBytes + kRoomBytes;
    std::future<long> making = std::async(std::launch::async, [this, room] {
        return widget_.SendScintilla(QsciScintillaBase::SCI_CREATELOADER,
                                     static_cast<unsigned long>(room), kDocumentOptions);
    });
    while (making.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
        try {
            stopPoint();
        } catch (...) {
            inBackground([made = making.share()] {
                if (auto* loader = reinterpret_cast<ILoader*>(made.get())) {
                    loader->Release();
                }
            });
            throw;
        }
    }
    loader_ =
        std::make_unique<DocumentLoader>(reinterpret_cast<ILoader*>(making.get()), stopPoint_);
    loaded_.reset();
    cutter_ = LineCutter();
}

void ByteView::load(std::string_view bytes, bool convert, bool releaseLoaded, bool tell) {
    for (std::size_t at = 0; at < bytes.size(); at += kPieceBytes) {
        stopPoint();
        const std::string_view piece = bytes.substr(at, kPieceBytes);
        addToLoader(convert ? windows1252ToUtf8(piece) : std::string(piece));
        if (releaseLoaded) {
            releasePages(piece);
        }
        if (tell && showing_) {
            showing_(at + piece.size(), bytes.size());
        }
    }
}

bool ByteView::loadDecoded(const EncodingCodec& codec, std::string_view bytes, bool tell) {
    // Every piece is proven before any is loaded.
    std::optional<std::vector<std::string>> pieces =
        decodeExactly(codec, bytes, kPieceBytes, stopPoint_);
    if (!pieces) {
        return false;
    }
    for (std::size_t i = 0; i < pieces->size(); ++i) {
        stopPoint();
        addToLoader(std::move((*pieces)[i]));
        if (tell && showing_) {
            showing_(i + 1, pieces->size());
        }
    }
    return true;
}

void ByteView::decodeAhead(bool last) {
    // Two pieces at a time besides the command's own work: the cores there are, on the machines
    // measured, and no more memory held by pieces waiting.
    constexpr std::size_t kAtOnce = 2;
    const std::string_view text = pending_.view();
    while (!decodeFailed_ && decodedAheadTo_ < text.size()) {
        const std::size_t end = pieceEnd(text, decodedAheadTo_, kPieceBytes);
        // Before the end, a piece is whole only when a line's end closes it.
        if (!last && (text.size() - decodedAheadTo_ < kPieceBytes || end == text.size())) {
            break;
        }
        std::string piece(text.substr(decodedAheadTo_, end - decodedAheadTo_));
        decodedAheadTo_ = end;
        while (decodedAhead_.size() - delivered_ >= kAtOnce) {
            deliverOne();
        }
        decodedAhead_.push_back(
            {end, std::async(std::launch::async,
                             [encoding = newCodec_->encoding(),
                              piece = std::move(piece)]() mutable -> std::optional<std::string> {
                                 if (readsAsAscii(piece)) {
                                     return std::move(piece);
                                 }
                                 const std::optional<EncodingCodec> codec =
                                     EncodingCodec::open(encoding);
                                 return codec ? codec->roundTripUtf8(piece) : std::nullopt;
                             })});
    }
    deliverDecoded(false);
}

void ByteView::deliverDecoded(bool wait) {
    while (delivered_ < decodedAhead_.size()) {
        if (!wait && decodedAhead_[delivered_].utf8.wait_for(std::chrono::seconds(0)) !=
                         std::future_status::ready) {
            return;
        }
        deliverOne();
    }
}

void ByteView::deliverOne() {
    stopPoint();
    DecodingPiece& decoding = decodedAhead_[delivered_++];
    std::optional<std::string> piece = decoding.utf8.get();
    if (!piece) {
        decodeFailed_ = true;
    } else if (!decodeFailed_) {
        if (!loader_) {
            // The room is sized once the first piece shows how much its decoding adds.
            const std::size_t bytes = decoding.end;
            startLoaderFor(decodingLast_,
                           bytes == 0 ? 1.0 : std::max(1.0, double(piece->size()) / double(bytes)));
        }
        addToLoader(std::move(*piece));
        // The piece is in the document now: its bytes can be had back from there, should they be
        // needed (regainLoadedBytes), and so are given back to the system (all but the page it
        // shares with the next piece, one in a thousand).
        releasePages(pending_.view().substr(loadedTo_, decoding.end - loadedTo_));
        loadedTo_ = decoding.end;
    }
}

void ByteView::regainLoadedBytes() {
    if (loadedTo_ == 0) {
        dropLoader();
        return;
    }
    DocumentLoader::Loaded loaded = loader_->finish();
    loader_.reset();
    const CutLines cuts = cutter_.take();
    ByteBuffer bytes;
    {
        std::string_view utf8 = unshownText(loaded.document);
        std::optional<std::string> whole;
        if (!cuts.empty()) {
            utf8 = *(whole = cuts.whole(utf8));
        }
        // Each piece came back exactly, so its UTF-8 encodes to its very bytes.
        const ViewBytes::NextPiece next = encodeInPieces(*newCodec_, utf8, kPieceBytes);
        for (std::string piece = next(); !piece.empty(); piece = next()) {
            stopPoint();
            bytes.append(piece);
        }
    }
    releaseLater(loaded.document);
    if (bytes.size() != loadedTo_) {
        throw std::logic_error("the pieces loaded did not encode back to their bytes");
    }
    bytes.append(pending_.view().substr(loadedTo_));
    pending_ = std::move(bytes);
    loadedTo_ = 0;
}

std::string_view ByteView::unshownText(void* document) {
    std::string_view text;
    onThreadOf(&widget_, [this, document, &text] {
        if (!reader_) {
            reader_ = std::make_unique<QsciScintillaBase>();
        }
        reader_->SendScintilla(QsciScintillaBase::SCI_SETDOCPOINTER, 0UL, document);
        const auto length =
            static_cast<std::size_t>(reader_->SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
        if (length != 0) {
            text = {static_cast<const char*>(reader_->SendScintillaPtrResult(
                        QsciScintillaBase::SCI_GETCHARACTERPOINTER)),
                    length};
        }
        // The reader lets the document go at once; its text stays where it is, held by the
        // reference that came with it, until released.
        reader_->SendScintilla(QsciScintillaBase::SCI_SETDOCPOINTER, 0UL,
                               static_cast<void*>(nullptr));
    });
    return text;
}

void ByteView::addToLoader(std::string piece) {
    piece = cutter_.cut(std::move(piece));
    loaded_.add(piece);
    loader_->add(std::move(piece));
}

void ByteView::finishLoader(ByteEncoding encoding) {
    // The widget lays out a line whole the first time it draws it: a line it has no memory for
    // would fail in a paint, with the list already shown.
    try {
        requireMemory(memory_, lineLayoutBytes(loaded_.bytes()));
    } catch (...) {
        dropLoader();
        throw;
    }
    DocumentLoader::Loaded loaded = loader_->finish();
    loader_.reset();
    show(loaded.document, std::move(loaded.characters), encoding, cutter_.take());
}

void ByteView::show(void* document, CharacterBlocks characters, ByteEncoding encoding,
                    CutLines cuts) {
    const ByteEncoding previousEncoding = encoding_;
    void* previous = nullptr;
    onThreadOf(&widget_, [&] { previous = attach(document, characters, encoding, cuts); });
    if (holding_ && held_.document == nullptr) {
        // attach() gave us the reference the widget had.
        held_ = {previous,         std::move(characters),
                 previousEncoding, listCodec_ ? listCodec_->encoding() : std::string(),
                 decodedBytes_,    std::move(cuts)};
        return;
    }
    releaseLater(previous);
}

void ByteView::commit() {
    if (!replacing_) {
        if (pending_.size() != 0) {
            // Lines appended to the text the view already had: rare, and never big.
            std::string whole(widgetBytes().get());
            whole.append(pending_.view());
            setBytes(whole);
        }
        return;
    }
    // The last lines' share of memory, and the index of the lines loaded at once.
    checkMemory();
    if (!loader_) {
        classifyPending();
        const bool converting = appended_ == Appended::Windows1252 || newCodec_;
        const std::size_t converted = converting ? 2 * pending_.size() : 0;
        requireMemory(memory_, converted + appendedLines_ * kIndexBytesPerLine +
                                   lineLayoutBytes(shownLineBytes(longestAppended_)));
    }
    handOver(true);
    // Decoded from an encoding of its own, the text is the UTF-8 the widget holds.
    const ByteEncoding encoding = appended_ == Appended::Windows1252 && !newCodec_
                                      ? ByteEncoding::Windows1252
                                      : ByteEncoding::Utf8;
    finishLoader(encoding);
    listCodec_ = std::exchange(newCodec_, std::nullopt);
    decodedBytes_ = listCodec_ ? std::optional(appendedBytes_) : std::nullopt;
    forgetAppended();
    replacing_ = false;
}

void ByteView::replace(std::string text, ByteEncoding encoding) {
    replaceWhole(std::move(text), encoding, std::nullopt);
}

void ByteView::releaseWaitingText() {
    if (replacing_ && !loader_) {
        pending_ = ByteBuffer();
    }
}

bool ByteView::decodesNewTextFrom(const std::string& encoding) const {
    return newCodec_ && newCodec_->encoding() == encoding;
}

void ByteView::replaceDecoded(std::string utf8, std::size_t encodedBytes) {
    if (!newCodec_) {
        throw std::logic_error("no encoding to give the text back in");
    }
    replaceWhole(std::move(utf8), ByteEncoding::Utf8, encodedBytes);
}

void ByteView::replaceWhole(std::string text, ByteEncoding encoding,
                            std::optional<std::size_t> decodedFrom) {
    // The text is the view's own from here on: each piece's memory goes back to the system as
    // soon as the piece is in the loader's queue, so the text and the document it becomes are
    // never both held whole; a converted text grows, though. A text in an encoding of its own
    // is shown decoded if all of it comes back exactly.
    std::optional<EncodingCodec> codec = std::exchange(newCodec_, std::nullopt);
    const std::size_t textBytes = text.size();
    // The lines appended, unless decoded since.
    const bool appended = !decodedFrom && replacing_ && appendedBytes_ == text.size();
    const std::size_t lines = appended ? appendedLines_ : lineCount(text);
    const LongestLine scanned = appended ? LongestLine() : longestLine(text);
    const std::size_t longest = appended ? longestAppended_ : scanned.bytes();
    const std::size_t beyondCut = appended ? appendedBeyondCut_ : scanned.bytesBeyondCut();
    const bool converting = !decodedFrom && (encoding == ByteEncoding::Windows1252 || codec);
    requireMemory(memory_, (converting ? 2 * text.size() : 0) + lines * kIndexBytesPerLine +
                               lineLayoutBytes(shownLineBytes(longest)));
    pending_ = ByteBuffer();
    forgetAppended();
    if (showing_) {
        showing_(0, text.size());
    }
    startLoader(text.size() - std::min(text.size(), beyondCut));
    if (codec && !decodedFrom && !loadDecoded(*codec, text, true)) {
        codec.reset();
    }
    if (!codec || decodedFrom) {
        load(text, !codec && encoding == ByteEncoding::Windows1252, true, true);
    }
    std::string().swap(text);
    finishLoader(codec ? ByteEncoding::Utf8 : encoding);
    decodedBytes_ = codec ? std::optional(decodedFrom.value_or(textBytes)) : std::nullopt;
    listCodec_ = std::move(codec);
    replacing_ = false;
}

void ByteView::setBytes(std::string_view bytes) {
    const LongestLine longest = longestLine(bytes);
    const std::size_t layout = lineLayoutBytes(shownLineBytes(longest.bytes()));
    const std::size_t room = bytes.size() - std::min(bytes.size(), longest.bytesBeyondCut());
    const std::size_t index = lineCount(bytes) * kIndexBytesPerLine;
    // Lines added to the list keep it in its encoding, where they can.
    if (listCodec_) {
        requireMemory(memory_, 3 * bytes.size() + index + layout);
    }
    // The lines still waiting are replaced too, but freed only on return, in case bytes lies in
    // them.
    const ByteBuffer replaced = std::move(pending_);
    pending_ = ByteBuffer();
    // A text that cannot be shown leaves the widget's as it was, and as it is read; the widget's
    // encoding goes with its text where a command holds it.
    if (listCodec_) {
        std::optional<EncodingCodec> codec = EncodingCodec::open(listCodec_->encoding());
        forgetAppended();
        startLoader(room);
        if (codec && loadDecoded(*codec, bytes)) {
            finishLoader(ByteEncoding::Utf8);
            decodedBytes_ = bytes.size();
            listCodec_ = std::move(codec);
            replacing_ = false;
            return;
        }
        dropLoader();
    }
    const ByteEncoding encoding = detectEncoding(bytes);
    requireMemory(memory_,
                  bytes.size() * (encoding == ByteEncoding::Windows1252 ? 3 : 1) + index + layout);
    startLoading(bytes, encoding, room);
    finishLoader(encoding);
    decodedBytes_.reset();
    listCodec_.reset();
    replacing_ = false;
}

void ByteView::startLoading(std::string_view bytes, ByteEncoding encoding, std::size_t room) {
    forgetAppended();
    startLoader(room);
    load(bytes, encoding == ByteEncoding::Windows1252);
}

void* ByteView::attach(void* document, CharacterBlocks& characters, ByteEncoding encoding,
                       CutLines& cuts) {
    // Screen readers are told of the new text only while one listens: the old text's start is
    // read for them.
    const QString oldHead = QAccessible::isActive() ? widget_.textHead() : QString();
    void* previous = widget_.SendScintillaPtrResult(QsciScintillaBase::SCI_GETDOCPOINTER);
    widget_.SendScintilla(QsciScintillaBase::SCI_ADDREFDOCUMENT, 0UL, previous);
    characters = widget_.showDocument(document, std::move(characters));
    // The widget holds the document now; the reference it came with is dropped.
    widget_.SendScintilla(QsciScintillaBase::SCI_RELEASEDOCUMENT, 0UL, document);
    // The code page and the line ends belong to the document.
    widget_.setUtf8(true);
    widget_.setEolMode(QsciScintilla::EolWindows);
    widget_.SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 1UL);
    widget_.SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    widget_.SendScintilla(QsciScintillaBase::SCI_SETSAVEPOINT);
    // The horizontal scroll range follows the widest line shown since it was last reset.
    widget_.SendScintilla(QsciScintillaBase::SCI_SETSCROLLWIDTH, 1UL);
    std::swap(cuts_, cuts);
    widget_.setReadOnly(!cuts_.empty());
    encoding_ = encoding;
    widget_.textReplaced(oldHead);
    return previous;
}

std::string_view ByteView::widgetUtf8() const {
    std::string_view text;
    // Asking for the pointer closes the buffer's gap: the widget's thread does that, and paints
    // meanwhile only read it.
    onThreadOf(&widget_, [this, &text] {
        const auto length =
            static_cast<std::size_t>(widget_.SendScintilla(QsciScintillaBase::SCI_GETTEXTLENGTH));
        if (length != 0) {
            text = {static_cast<const char*>(
                        widget_.SendScintillaPtrResult(QsciScintillaBase::SCI_GETCHARACTERPOINTER)),
                    length};
        }
    });
    return text;
}

ViewBytes ByteView::bytes() {
    if (replacing_ && !loader_) {
        // The new text is all waiting, as bytes already: no need to show it first.
        return ViewBytes::shared(pending_.view());
    }
    commit();
    return widgetBytes();
}

ViewBytes ByteView::bytesToWrite() {
    commit();
    if (!listCodec_ || !decodedBytes_ || !cuts_.empty()) {
        return widgetBytes();
    }
    bool modified = true;
    onThreadOf(&widget_, [this, &modified] {
        modified = widget_.SendScintilla(QsciScintillaBase::SCI_GETMODIFY) != 0;
    });
    if (modified) {
        return widgetBytes();
    }
    // As it was shown: its bytes are those it was decoded from, of a size known beforehand.
    return ViewBytes::inPieces(*decodedBytes_,
                               encodeInPieces(*listCodec_, widgetUtf8(), kPieceBytes));
}

ViewBytes ByteView::widgetBytes() const {
    std::string_view utf8 = widgetUtf8();
    // With the lines shown cut made whole again.
    std::optional<std::string> whole;
    if (!cuts_.empty()) {
        requireMemory(memory_, utf8.size() + cuts_.restBytes());
        utf8 = *(whole = cuts_.whole(utf8));
    }
    const auto asIs = [&] {
        return whole ? ViewBytes::owned(std::move(*whole)) : ViewBytes::shared(utf8);
    };
    if (listCodec_) {
        if (readsAsAscii(utf8)) {
            return asIs();
        }
        auto bytes = encodeWhole(*listCodec_, utf8, kPieceBytes);
        if (const auto* unstorable = std::get_if<EncodingCodec::Unstorable>(&bytes)) {
            throw UnstorableCharacter(unstorable->character, unstorable->line,
                                      listCodec_->encoding());
        }
        return ViewBytes::owned(std::move(std::get<std::string>(bytes)));
    }
    if (encoding_ == ByteEncoding::Utf8) {
        return asIs();
    }
    std::string legacy;
    // A character typed that Windows-1252 cannot hold: giving the whole text in UTF-8 instead
    // would change every other byte beyond ASCII, so the text is not given at all.
    if (!utf8ToWindows1252(utf8, legacy)) {
        throw notInWindows1252(utf8);
    }
    return ViewBytes::owned(std::move(legacy));
}

}  // namespace quorvel
