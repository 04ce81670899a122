// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "form_extract_view.h"

#include <Qsci/qsciscintilla.h>

#include <QLabel>
#include <algorithm>
#include <thread>

#include "background_work.h"
#include "exceptions.h"
#include "extract_edition.h"
#include "file_io.h"
#include "list_edit.h"

namespace quorvel {

FormExtractView::FormExtractView(ListEdit& memo, QLabel& statusLabel, const MemoryGauge& memory)
    : memo_(memo),
      memory_(memory),
      bytes_(std::make_unique<ByteView>(
          memo, memory, [this] { stopPoint(Phase::Showing); },
          [this](std::size_t done, std::size_t total) {
              reportStep(Step::Showing, done, total);
              stopPoint(Phase::Showing);
          })),
      statusLine_(std::make_unique<StatusLine>(statusLabel)) {}

FormExtractView::~FormExtractView() = default;

void FormExtractView::prepareCommand(bool loadAsAppended) {
    loadAsAppended_ = loadAsAppended;
    inputReadBytes_ = 0;
    inputTotalBytes_ = 0;
    step_ = Step::None;
    stepDone_ = 0;
    stepTotal_ = 0;
    statusBefore_ = statusLine_->latest();
    stop_.reset();
    // Until the command ends, a list it shows leaves the one it replaces at hand, for a cancel.
    bytes_->holdShownText();
}

void FormExtractView::finishCommand(Outcome outcome) {
    if (outcome == Outcome::Succeeded) {
        bytes_->commit();
        bytes_->releaseHeldText();
        return;
    }
    // A text that was complete is shown already (the failure came after it, saving the working
    // file say); one that was not is dropped, and its running count with it. A cancel takes back
    // even a complete one: the user asked for the command not to have happened.
    const bool dropped = bytes_->abandon();
    const bool restored = outcome == Outcome::Cancelled && bytes_->restoreHeldText();
    bytes_->releaseHeldText();
    if (dropped || restored) {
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

double FormExtractView::progress() const {
    const std::size_t total = stepTotal_.load(std::memory_order_relaxed);
    const std::size_t done = stepDone_.load(std::memory_order_relaxed);
    return total == 0 ? 0.0 : std::min(1.0, double(done) / double(total));
}

void FormExtractView::workDone(std::size_t done, std::size_t total) {
    reportStep(Step::Sorting, done, total);
    stopPoint(Phase::Sorting);
}

void FormExtractView::reportStep(Step step, std::size_t done, std::size_t total) {
    if (step_.exchange(step, std::memory_order_relaxed) != step) {
        stepDone_.store(0, std::memory_order_relaxed);
    }
    stepTotal_.store(total, std::memory_order_relaxed);
    // Threads report in any order.
    std::size_t seen = stepDone_.load(std::memory_order_relaxed);
    while (done > seen && !stepDone_.compare_exchange_weak(seen, done, std::memory_order_relaxed)) {
    }
}

void FormExtractView::inputRead(std::size_t readBytes, std::size_t totalBytes) {
    inputReadBytes_.store(readBytes, std::memory_order_relaxed);
    inputTotalBytes_.store(totalBytes, std::memory_order_relaxed);
    reportStep(Step::Reading, readBytes, totalBytes);
    stopPoint(Phase::Reading);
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

bool FormExtractView::takesDecodedText(const std::string& encoding) const {
    return bytes_->decodesNewTextFrom(encoding);
}

void FormExtractView::setDecodedViewText(std::string utf8, std::size_t encodedBytes) {
    bytes_->replaceDecoded(std::move(utf8), encodedBytes);
}

void FormExtractView::releaseViewText() {
    bytes_->releaseWaitingText();
}

void FormExtractView::saveViewText(const std::string& fileName) {
    // The text saved is complete: the view shows it, whether or not it can be written.
    bytes_->commit();
    const bool workingFile = fileName == kWorkingFileName;
    try {
        writeText(fileName);
    } catch (const CommandCancelled&) {
        // The file is as it was, and so will the list be.
        throw;
    } catch (...) {
        if (workingFile) {
            workingFileOutOfDate_ = true;
        }
        throw;
    }
    if (workingFile) {
        workingFileOutOfDate_ = false;
        struct stat written {};
        workingFile_ = {};
        if (::stat(fileName.c_str(), &written) == 0) {
            workingFile_ = {written.st_dev, written.st_ino, written.st_size, written.st_mtim,
                            bytes_->listEncoding()};
        }
    }
}

void FormExtractView::writeText(const std::string& fileName) {
    try {
        // A list shown decoded comes in pieces, encoded back as they are written.
        writeFileReplacing(fileName, bytes_->bytesToWrite(),
                           [this](std::size_t written, std::size_t total) {
                               reportStep(Step::Writing, written, total);
                               stopPoint(Phase::Writing);
                           });
    } catch (const UnstorableCharacter& unstorable) {
        const char32_t c = unstorable.character();
        std::string what;
        if (c == 0) {
            // No one character: only together do the line's characters not convert.
            what = "the text";
        } else if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
            // A control character shows as nothing, or as a box.
            what = "the control character " + UnstorableCharacter::codePointName(c);
        } else {
            // As UTF-8, to show in the message.
            what = "the character \"" + QString::fromUcs4(&c, 1).toStdString() + "\" (" +
                   UnstorableCharacter::codePointName(c) + ")";
        }
        throw Exception("Cannot save file " + fileName + ": " + what + " on line " +
                        std::to_string(unstorable.line()) + " cannot be stored in " +
                        unstorable.encoding() + ", the encoding of the list");
    }
}

void FormExtractView::setTextEncoding(const std::string& encoding) {
    bytes_->setEncoding(encoding);
}

std::string FormExtractView::workingFileEncoding(const std::string& path) {
    struct stat now {};
    if (path == kWorkingFileName && !workingFile_.encoding.empty() &&
        ::stat(path.c_str(), &now) == 0 && now.st_dev == workingFile_.device &&
        now.st_ino == workingFile_.inode && now.st_size == workingFile_.size &&
        now.st_mtim.tv_sec == workingFile_.modified.tv_sec &&
        now.st_mtim.tv_nsec == workingFile_.modified.tv_nsec) {
        return workingFile_.encoding;
    }
    return ExtractView::workingFileEncoding(path);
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
