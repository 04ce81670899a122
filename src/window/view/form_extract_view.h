// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <sys/stat.h>

#include "byte_view.h"
#include "extract_view.h"
#include "status_line.h"
#include "stop_request.h"

class QLabel;

namespace quorvel {

class ListEdit;

// The main window's text view and status line as the scan and the conversion see them. A
// command's new text replaces the view's only once complete (finishCommand), so a command that
// fails leaves the user's list, and the status line that goes with it, as they were.
class FormExtractView : public ExtractView {
  public:
    FormExtractView(ListEdit& memo, QLabel& statusLabel, const MemoryGauge& memory);
    ~FormExtractView() override;

    // How the next command's lines go into the view: as they come, or all at the end (a sorted
    // list replaces the scanned one at the end, so those are not loaded as they come).
    void prepareCommand(bool loadAsAppended);
    // Shows the command's new text, or, when the command failed, drops what it had not
    // completed and puts the status line back; a command cancelled has the list it replaced
    // shown again too. Runs on the command's thread.
    enum class Outcome { Succeeded, Failed, Cancelled };
    void finishCommand(Outcome outcome);
    // Asks the running command to stop at its next stop point (reading, sorting, building the
    // view's text, writing a file), from any thread. It ends with CommandCancelled.
    void requestStop() { stop_.request(); }
    bool stopRequested() const { return stop_.requested(); }
    // Where a command looks whether it is asked to stop: in the reading of its input, the sort,
    // the building of the view's text, the writing of a file.
    enum class Phase { Reading, Sorting, Showing, Writing };
    // For tests: seen is called at every stop point, on the thread that reaches it (the sort's
    // are several), before the request is looked at.
    void setStopPointSeen(std::function<void(Phase)> seen) { stopPointSeen_ = std::move(seen); }
    // The status line's last text, on the label, before anything else is shown.
    void showStatus();
    QString statusText() const;
    void setSortChecked(bool checked) { sortChecked_ = checked; }
    // The conversion reads the working file, which holds the list shown unless a scan could not
    // write it: then another page's links would be converted, and this raises Exception instead,
    // until a scan writes the file again. The old file is left as it was, for the user.
    void requireCurrentWorkingFile() const;

    void clearView() override;
    void appendLine(std::string_view line) override;
    std::string viewText() const override;
    void setViewText(std::string text) override;
    ViewBytes viewBytes() override;
    void setViewText(std::string text, ByteEncoding encoding) override;
    bool takesDecodedText(const std::string& encoding) const override;
    void setDecodedViewText(std::string utf8, std::size_t encodedBytes) override;
    void releaseViewText() override;
    void saveViewText(const std::string& fileName) override;
    void setTextEncoding(const std::string& encoding) override;
    std::string workingFileEncoding(const std::string& path) override;
    void setStatusText(std::string_view text) override;
    bool sortChecked() const override { return sortChecked_; }
    void focusView() override;
    // An empty view in place of a list the widget could not draw, which it would fail to draw at
    // every paint. The window's thread, between commands.
    void showEmptyList() { bytes_->showEmpty(); }
    // How far the command's step has come, 0 to 1: the share of its input (the page, the working
    // file) read, then of each long step after the reading (the sort, the showing of a text given
    // whole, the writing of a file), each from 0 again.
    double progress() const;
    // The step under way: None until the command tells one.
    enum class Step { None, Reading, Sorting, Showing, Writing };
    Step step() const { return step_.load(std::memory_order_relaxed); }
    void inputRead(std::size_t readBytes, std::size_t totalBytes) override;
    void workDone(std::size_t done, std::size_t total) override;
    void checkStop() const override { stopPoint(Phase::Reading); }
    void pauseUnserviced(std::chrono::milliseconds duration) override;
    const MemoryGauge& memory() const override { return memory_; }

  private:
    // Writes the view's text, byte for byte, to the named file: a character typed that the list's
    // encoding cannot store raises Exception naming the file, the character and its line.
    void writeText(const std::string& fileName);

    void stopPoint(Phase phase) const {
        if (stopPointSeen_) {
            stopPointSeen_(phase);
        }
        stop_.throwIfRequested();
    }

    ListEdit& memo_;
    const MemoryGauge& memory_;
    StopRequest stop_;
    std::function<void(Phase)> stopPointSeen_;
    std::unique_ptr<ByteView> bytes_;
    std::unique_ptr<StatusLine> statusLine_;
    std::string statusBefore_;               // the status line's text when the command began
    std::atomic<bool> sortChecked_ = false;  // set by the window, read by the command's thread
    bool loadAsAppended_ = false;
    // Set by the command's thread, read by the window's.
    std::atomic<bool> workingFileOutOfDate_ = false;
    // The working file as this view last wrote it, and the encoding of its list: a file changed
    // since, or written by another run, has its encoding found from its bytes.
    struct WrittenFile {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = -1;
        timespec modified{};
        std::string encoding;
    };
    WrittenFile workingFile_;
    // How far the command has read its input, from the command's thread.
    std::atomic<std::size_t> inputReadBytes_ = 0;
    std::atomic<std::size_t> inputTotalBytes_ = 0;
    // What progress() and step() tell: the step under way, its units done and of how many; set
    // from the command's threads. A step's count only goes up; the next step starts from 0.
    void reportStep(Step step, std::size_t done, std::size_t total);
    std::atomic<Step> step_ = Step::None;
    std::atomic<std::size_t> stepDone_ = 0;
    std::atomic<std::size_t> stepTotal_ = 0;
};

}  // namespace quorvel
