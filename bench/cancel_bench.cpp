// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

// How soon a command ends once the user presses Escape: the real main window, offscreen, on a
// generated anchor-dense page, each command cancelled in each of its phases, at the phase's first
// stop point reached after a delay into the phase. Reports the time from the Escape key's event
// to the command's return, and checks that the status line, the working file and the list's size
// are as they were. Then runs each command whole and reports the longest stretch in which no stop
// point was reached: the longest a cancel can wait, wherever it comes.
//   quorvel_cancel_bench [megabytes] [stretches]   (default 1000; "stretches": only those)

#include <sys/wait.h>
#include <unistd.h>

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QKeyEvent>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "QuorvelUnit1.h"
#include "command_dispatcher.h"
#include "editions.h"
#include "extract_edition.h"
#include "file_io.h"
#include "page_generator.h"
#include "scripted_seams.h"
#include "temp_dir.h"

using namespace quorvel;
using Clock = std::chrono::steady_clock;
using Phase = FormExtractView::Phase;

namespace {

const char* phaseName(Phase phase) {
    switch (phase) {
        case Phase::Reading:
            return "reading";
        case Phase::Sorting:
            return "sorting";
        case Phase::Showing:
            return "showing";
        case Phase::Writing:
            return "writing";
    }
    return "?";
}

// Escape, posted from the command's thread at the first stop point of the phase once delay has
// passed since the phase's first one; the time it was posted.
class CancelAt {
  public:
    CancelAt(TForm1& form, Phase phase, std::chrono::milliseconds delay)
        : form_(form), phase_(phase), delay_(delay) {
        form_.view().setStopPointSeen([this](Phase seen) { seen_(seen); });
    }
    ~CancelAt() { form_.view().setStopPointSeen({}); }
    CancelAt(const CancelAt&) = delete;
    CancelAt& operator=(const CancelAt&) = delete;

    bool posted() const { return posted_; }
    Clock::time_point postedAt() const { return postedAt_; }

  private:
    void seen_(Phase seen) {
        if (seen != phase_ || posted_) {
            return;
        }
        const Clock::time_point now = Clock::now();
        Clock::time_point expected{};
        phaseStart_.compare_exchange_strong(expected, now);
        if (now - phaseStart_.load() < delay_ || posted_.exchange(true)) {
            return;
        }
        postedAt_ = Clock::now();
        // Events are made on the window's thread, whose input devices they name.
        QMetaObject::invokeMethod(
            &form_,
            [this] {
                QApplication::postEvent(
                    form_.Memo1, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
            },
            Qt::QueuedConnection);
    }

    TForm1& form_;
    Phase phase_;
    std::chrono::milliseconds delay_;
    std::atomic<Clock::time_point> phaseStart_{};
    std::atomic<bool> posted_ = false;
    Clock::time_point postedAt_{};
};

// The longest stretch of a command with no stop point reached: the longest a cancel can wait for
// one, from the command's start to its end.
class StretchWatch {
  public:
    explicit StretchWatch(TForm1& form) : form_(form), last_(Clock::now()) {
        form_.view().setStopPointSeen([this](Phase phase) { passed(phase); });
    }
    ~StretchWatch() { form_.view().setStopPointSeen({}); }
    StretchWatch(const StretchWatch&) = delete;
    StretchWatch& operator=(const StretchWatch&) = delete;

    // The longest stretch, and between which phases' stop points it fell ("end": the command's).
    std::string longest() {
        passed(std::nullopt);
        char text[96];
        std::snprintf(text, sizeof text, "%7.1f ms   from %s to %s",
                      std::chrono::duration<double, std::milli>(longest_).count(),
                      from_ ? phaseName(*from_) : "the start", to_ ? phaseName(*to_) : "the end");
        return text;
    }

  private:
    void passed(std::optional<Phase> phase) {
        const std::lock_guard lock(mutex_);
        const Clock::time_point now = Clock::now();
        if (now - last_ > longest_) {
            longest_ = now - last_;
            from_ = lastPhase_;
            to_ = phase;
        }
        last_ = now;
        lastPhase_ = phase;
    }

    TForm1& form_;
    std::mutex mutex_;
    Clock::time_point last_;
    std::optional<Phase> lastPhase_;
    Clock::duration longest_{};
    std::optional<Phase> from_, to_;
};

struct Case {
    const char* command;
    QAction* TForm1::*action;
    bool sort;
    Phase phase;
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    const double megabytes = argc > 1 ? std::atof(argv[1]) : 1000.0;
    testing::TempDir folder;
    testing::CurrentDirectory inFolder(folder.path());
    const std::string page = folder.file("page.html");
    testing::writeBytes(
        page, bench::generatePage(bench::PageKind::AnchorDense, std::size_t(megabytes * 1e6)));
    QApplication application(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each figure as it comes
    testing::ScriptedFileChooser chooser;
    testing::RecordingErrorBox errorBox;
    CommandDispatcher dispatcher(QStringLiteral("Html_quorvel"), errorBox);
    TForm1 form(kFullEdition, dispatcher, chooser);
    form.show();
    QApplication::processEvents();

    // The list the commands start from: the page's own, so that "Convert to CSV" has its big
    // working file to read.
    chooser.answers = {QString::fromStdString(page)};
    form.OpenHTML1->trigger();
    std::printf("page %.0f MB, list %.0f MB\n", megabytes,
                double(testing::readBytes(kWorkingFileName).size()) / 1e6);

    const Case cases[] = {
        {"Open HTML", &TForm1::OpenHTML1, false, Phase::Reading},
        {"Open HTML", &TForm1::OpenHTML1, false, Phase::Showing},
        {"Open HTML", &TForm1::OpenHTML1, false, Phase::Writing},
        {"Open HTML, Sort", &TForm1::OpenHTML1, true, Phase::Reading},
        {"Open HTML, Sort", &TForm1::OpenHTML1, true, Phase::Sorting},
        {"Open HTML, Sort", &TForm1::OpenHTML1, true, Phase::Showing},
        {"Open HTML, Sort", &TForm1::OpenHTML1, true, Phase::Writing},
        {"Convert to CSV", &TForm1::ConverttoCSV1, false, Phase::Reading},
        {"Convert to CSV", &TForm1::ConverttoCSV1, false, Phase::Showing},
        {"Save as CSV", &TForm1::SaveasCSV1, false, Phase::Writing},
    };
    std::printf("%-16s %-8s %8s  %s\n", "command", "phase", "delay", "Escape to the command's end");
    bool allRight = true;
    const bool stretchesOnly = argc > 2 && std::string_view(argv[2]) == "stretches";
    for (const Case& c : stretchesOnly ? std::span<const Case>() : std::span<const Case>(cases)) {
        for (const int delay : {0, 300}) {
            // As before, and as the last command left them: one that ended before it could be
            // cancelled changed them.
            const std::string listBefore = testing::readBytes(kWorkingFileName);
            const QString statusBefore = form.statusText();
            const std::size_t viewBefore = form.view().viewText().size();
            form.Sort1->setChecked(c.sort);
            chooser.answers = {c.action == &TForm1::SaveasCSV1
                                   ? QString::fromStdString(folder.file("links.csv"))
                                   : QString::fromStdString(page)};
            const CancelAt cancel(form, c.phase, std::chrono::milliseconds(delay));
            (form.*c.action)->trigger();
            const Clock::time_point ended = Clock::now();
            chooser.answers.clear();
            if (!cancel.posted()) {
                std::printf("%-16s %-8s %6d ms  phase over before the delay\n", c.command,
                            phaseName(c.phase), delay);
                continue;
            }
            const double ms =
                std::chrono::duration<double, std::milli>(ended - cancel.postedAt()).count();
            const bool kept = form.statusText() == statusBefore &&
                              testing::readBytes(kWorkingFileName) == listBefore &&
                              form.view().viewText().size() == viewBefore;
            allRight = allRight && kept && errorBox.shown.empty();
            std::printf("%-16s %-8s %6d ms  %7.1f ms%s\n", c.command, phaseName(c.phase), delay, ms,
                        kept ? "" : "   NOT KEPT");
        }
    }

    // Each command run whole, for its longest stretch without a stop point.
    std::printf("\n%-16s %s\n", "command", "longest stretch without a stop point");
    const std::pair<const char*, QAction * TForm1::*> whole[] = {
        {"Open HTML", &TForm1::OpenHTML1},
        {"Open HTML, Sort", &TForm1::OpenHTML1},
        {"Convert to CSV", &TForm1::ConverttoCSV1},
        {"Save as CSV", &TForm1::SaveasCSV1},
    };
    for (const auto& [command, action] : whole) {
        form.Sort1->setChecked(std::string_view(command) == "Open HTML, Sort");
        chooser.answers = {action == &TForm1::SaveasCSV1
                               ? QString::fromStdString(folder.file("links.csv"))
                               : QString::fromStdString(page)};
        StretchWatch watch(form);
        (form.*action)->trigger();
        std::printf("%-16s %s\n", command, watch.longest().c_str());
    }
    return allRight && errorBox.shown.empty() ? 0 : 1;
}
