// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "form_extract_view.h"

#include <Qsci/qsciscintilla.h>

#include <QLabel>
#include <thread>

#include "background_work.h"
#include "exceptions.h"
#include "extract_edition.h"
#include "file_io.h"

namespace quorvel {

FormExtractView::FormExtractView(QsciScintilla& memo, QLabel& statusLabel,
                                 const MemoryGauge& memory)
    : memo_(memo),
      memory_(memory),
      bytes_(std::make_unique<ByteView>(memo, memory)),
      statusLine_(std::make_unique<StatusLine>(statusLabel)) {}

FormExtractView::~FormExtractView() = default;

void FormExtractView::prepareCommand(bool loadAsAppended) {
    loadAsAppended_ = loadAsAppended;
    statusBefore_ = statusLine_->latest();
}

void FormExtractView::finishCommand(bool succeeded) {
    if (succeeded) {
        bytes_->commit();
    } else if (bytes_->abandon()) {
        // A text that was complete is shown already (the failure came after it, saving the
        // working file say); one that was not is dropped, and its running count with it.
        statusLine_->set(statusBefore_);
    }
}

void FormExtractView::showStatus() {
    statusLine_->finish();
}

QString FormExtractView::statusText() const {
    return statusLine_->text();
}

void FormExtractView::clearView() {
    inputReadBytes_ = 0;
    inputTotalBytes_ = 0;
    bytes_->clear(loadAsAppended_, [this](std::size_t appended) -> std::size_t {
        // The lines so far, in the proportion of the input read so far, with an eighth to
        // spare: a page whose anchors come late grows the view instead.
        const auto read = static_cast<double>(inputReadBytes_.load());
        if (read == 0) {
            return 0;
        }
        const double share = double(appended) / read;
        return static_cast<std::size_t>(share * double(inputTotalBytes_) * 1.125);
    });
}

void FormExtractView::inputRead(std::size_t readBytes, std::size_t totalBytes) {
    inputReadBytes_.store(readBytes, std::memory_order_relaxed);
    inputTotalBytes_.store(totalBytes, std::memory_order_relaxed);
}

void FormExtractView::appendLine(std::string_view line) {
    bytes_->appendLine(line);
}

std::string FormExtractView::viewText() const {
    return std::string(bytes_->bytes().get());
}

void FormExtractView::setViewText(std::string text) {
    bytes_->setBytes(text);
}

ViewBytes FormExtractView::viewBytes() {
    return bytes_->bytes();
}

void FormExtractView::setViewText(std::string text, ByteEncoding encoding) {
    bytes_->replace(std::move(text), encoding);
}

void FormExtractView::saveViewText(const std::string& fileName) {
    // The text saved is complete: the view shows it, whether or not it can be written.
    bytes_->commit();
    const bool workingFile = fileName == kWorkingFileName;
    try {
        writeFileReplacing(fileName, bytes_->bytes().get());
    } catch (...) {
        if (workingFile) {
            workingFileOutOfDate_ = true;
        }
        throw;
    }
    if (workingFile) {
        workingFileOutOfDate_ = false;
    }
}

void FormExtractView::requireCurrentWorkingFile() const {
    if (workingFileOutOfDate_) {
        throw Exception(std::string(kWorkingFileName) +
                        " is out of date: it could not be written for the list shown. Open the "
                        "page again to convert its links.");
    }
}

void FormExtractView::setStatusText(std::string_view text) {
    statusLine_->set(text);
}

void FormExtractView::focusView() {
    onThreadOf(&memo_, [this] { memo_.setFocus(); });
}

void FormExtractView::pauseUnserviced(std::chrono::milliseconds duration) {
    onThreadOf(&memo_, [duration] { std::this_thread::sleep_for(duration); });
}

}  // namespace quorvel
