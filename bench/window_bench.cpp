// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

// End to end: the real main window, offscreen, through "Open HTML", "Convert to CSV" and
// "Save as CSV" on a generated anchor-dense page, each command timed beside its baseline: the
// core's own work for that command (with a headless view) plus one bulk set of the same text
// into a fresh view widget, and beside the core's work alone. Reports each command's peak memory
// and the longest time the window's event loop did not run during it, and the peak memory of the
// window's run against the page.
//   quorvel_window_bench [megabytes] [sort|nosort] [page kind] [encoding]
// (default 100, nosort, dense, none declared; "sort" checks the sort option; an encoding, such
// as windows-1251 or Shift_JIS, is declared by the page and its bytes are in it). A list over 2 GiB
// is also checked for lines and edits past 2^31 bytes.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <Qsci/qsciscintilla.h>
#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string_view>
#include <vector>

#include "QuorvelUnit1.h"
#include "anchor_scan.h"
#include "character_index.h"
#include "command_dispatcher.h"
#include "editions.h"
#include "file_io.h"
#include "headless_view.h"
#include "link_conversion.h"
#include "page_generator.h"
#include "scripted_seams.h"
#include "temp_dir.h"
#include "utf16_text.h"

using namespace quorvel;

namespace {

double secondsOf(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double peakBytes() {
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) * 1024.0;
}

// One bulk set of bytes straight into an empty view widget set up as the window's is.
double bulkSetSeconds(std::string_view bytes) {
    testing::ScriptedFileChooser chooser;
    testing::RecordingErrorBox errorBox;
    CommandDispatcher dispatcher(QStringLiteral("Html_quorvel"), errorBox);
    TForm1 form(kFullEdition, dispatcher, chooser);
    return secondsOf([&] {
        form.Memo1->SendScintilla(QsciScintillaBase::SCI_APPENDTEXT,
                                  static_cast<unsigned long>(bytes.size()), bytes.data());
    });
}

// The process's peak resident memory since the last reset, in bytes (Linux keeps it per process
// and resets it on request).
void resetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}
double peakSinceReset() {
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word) {
        if (word == "VmHWM:") {
            double kilobytes = 0;
            status >> kilobytes;
            return kilobytes * 1024.0;
        }
    }
    return 0;
}

// The gaps between turns of the window's event loop, found by a timer that asks for a turn every
// 5 ms (a timer asking for every turn would keep a core busy, taking it from the command).
class LoopGaps {
  public:
    LoopGaps() {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
    }
    void start() {
        gaps_.clear();
        last_ = std::chrono::steady_clock::now();
        timer_.start();
    }
    // The longest gaps, longest first.
    std::vector<double> stop() {
        tick();
        timer_.stop();
        std::sort(gaps_.rbegin(), gaps_.rend());
        return gaps_;
    }

  private:
    void tick() {
        const auto now = std::chrono::steady_clock::now();
        gaps_.push_back(std::chrono::duration<double>(now - last_).count());
        last_ = now;
    }
    QTimer timer_;
    std::vector<double> gaps_;
    std::chrono::steady_clock::time_point last_;
};

// The process's CPU time so far, every thread's, user and system.
double cpuSeconds() {
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) {
        return double(t.tv_sec) + double(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct CommandFigures {
    double seconds = 0;
    double cpuSeconds = 0;
    double peakBytes = 0;
    std::vector<double> gaps;
};

CommandFigures measureCommand(LoopGaps& loop, QAction* action) {
    CommandFigures figures;
    resetPeak();
    loop.start();
    const double cpuBefore = cpuSeconds();
    figures.seconds = secondsOf([&] {
        action->trigger();
        QApplication::processEvents();
    });
    figures.cpuSeconds = cpuSeconds() - cpuBefore;
    figures.gaps = loop.stop();
    figures.peakBytes = peakSinceReset();
    return figures;
}

void reportLoop(const char* command, const CommandFigures& figures, double listBytes,
                double pageBytes, bool hasPause) {
    // Convert's 300 ms pause leaves the window unserviced on purpose: its gap is set aside.
    const std::size_t skip = hasPause ? 1 : 0;
    const double longest = figures.gaps.size() > skip ? figures.gaps[skip] : 0;
    // Peaks count the view's text from the command before, freed during this one.
    std::printf(
        "%-16s peak %7.0f MB = %.2f x the list = %.2f x the page   longest stall %4.0f ms%s\n",
        command, figures.peakBytes / 1e6, figures.peakBytes / listBytes,
        figures.peakBytes / pageBytes, longest * 1000, hasPause ? " (besides the pause)" : "");
}

// On a list of more than 2 GiB, the lines past 2^31 bytes must be where the working file has them
// and take an edit where it is made: with 32-bit positions they would not.
bool positionsPast2GiBAreRight(TForm1& form, const std::string& workingFile) {
    QsciScintilla& view = *form.Memo1;
    const auto send = [&view](unsigned int message, unsigned long w = 0, long l = 0) {
        return view.SendScintilla(message, w, l);
    };
    const long length = send(QsciScintillaBase::SCI_GETTEXTLENGTH);
    const long past = 1L << 31;
    if (length <= past + 4096) {
        return true;  // nothing to check on a list this size
    }
    std::ifstream file(workingFile, std::ios::binary);
    bool right = true;
    for (const long at : {past, past + 1, (past + length) / 2, length - 2}) {
        const long line =
            send(QsciScintillaBase::SCI_LINEFROMPOSITION, static_cast<unsigned long>(at));
        const long start =
            send(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
        const long end =
            send(QsciScintillaBase::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
        const auto* range =
            reinterpret_cast<const char*>(send(QsciScintillaBase::SCI_GETRANGEPOINTER,
                                               static_cast<unsigned long>(start), end - start));
        const std::string shown(range, static_cast<std::size_t>(end - start));
        std::string stored(shown.size() + 2, '\0');
        file.seekg(start - 2);
        file.read(stored.data(), static_cast<std::streamsize>(stored.size()));
        const bool same = start <= at && at <= end + 2 && stored == "\r\n" + shown;
        std::printf("position %ld: line %ld starts at %ld, %s the working file\n", at, line, start,
                    same ? "as in" : "NOT as in");
        right = right && same;
    }
    // An edit past 2^31 lands where it is made, and is then taken back.
    const long last = send(QsciScintillaBase::SCI_GETLINECOUNT) - 2;
    const long lastStart =
        send(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(last));
    // The view's character offsets (for screen readers and input methods) follow it too.
    const long unitsBefore = characterCount(*form.Memo1);
    const long lastOffset = offsetOfPosition(*form.Memo1, lastStart);
    send(QsciScintillaBase::SCI_INSERTTEXT, static_cast<unsigned long>(lastStart),
         reinterpret_cast<long>("EDIT"));
    const bool edited =
        send(QsciScintillaBase::SCI_GETCHARAT, static_cast<unsigned long>(lastStart)) == 'E' &&
        send(QsciScintillaBase::SCI_GETCHARAT, 0) == '<' &&
        send(QsciScintillaBase::SCI_GETTEXTLENGTH) == length + 4;
    const bool counted = characterCount(*form.Memo1) == unitsBefore + 4 &&
                         offsetOfPosition(*form.Memo1, lastStart + 4) == lastOffset + 4;
    send(QsciScintillaBase::SCI_DELETERANGE, static_cast<unsigned long>(lastStart), 4);
    const auto* text = static_cast<const char*>(
        form.Memo1->SendScintillaPtrResult(QsciScintillaBase::SCI_GETCHARACTERPOINTER));
    const bool recounted =
        counted && characterCount(*form.Memo1) == unitsBefore &&
        unitsBefore == long(utf16Length(std::string_view(text, std::size_t(length)))) &&
        lastOffset == long(utf16Length(std::string_view(text, std::size_t(lastStart))));
    std::printf("an edit at %ld %s; the view's character offsets %s\n", lastStart,
                edited ? "lands there" : "does NOT land there",
                recounted ? "follow it" : "do NOT follow it");
    return right && edited && recounted && send(QsciScintillaBase::SCI_GETTEXTLENGTH) == length;
}

void report(const char* command, double seconds, double baseline, double core) {
    std::printf("%-16s %7.2f s   baseline %7.2f s   ratio %.2f   core alone %7.2f s   ratio %.2f\n",
                command, seconds, baseline, seconds / baseline, core, seconds / core);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    const double megabytes = argc > 1 ? std::atof(argv[1]) : 100.0;
    const bool sort = argc > 2 && std::string_view(argv[2]) == "sort";
    const bench::PageKind kind =
        argc > 3 ? bench::pageKindFromName(argv[3]) : bench::PageKind::AnchorDense;
    const std::string_view encoding = argc > 4 ? argv[4] : "";
    testing::TempDir folder;
    testing::CurrentDirectory inFolder(folder.path());
    const std::string page = folder.file("page.html");
    // The page is made in a child process, so that making it does not count in the peak.
    if (const pid_t child = ::fork(); child == 0) {
        testing::writeBytes(page,
                            bench::generatePage(kind, std::size_t(megabytes * 1e6), encoding));
        std::_Exit(0);
    } else {
        int status = 0;
        ::waitpid(child, &status, 0);
    }
    const double pageBytes = double(std::filesystem::file_size(page));

    QApplication application(argc, argv);
    std::setlocale(LC_NUMERIC, "C");  // figures with a decimal point, whatever the locale
    testing::ScriptedFileChooser chooser;
    testing::RecordingErrorBox errorBox;
    CommandDispatcher dispatcher(QStringLiteral("Html_quorvel"), errorBox);
    CommandFigures open, convert, save;
    double listBytes = 0, linksBytes = 0;
    {
        TForm1 form(kFullEdition, dispatcher, chooser);
        form.show();
        QApplication::processEvents();
        if (sort) {
            form.Sort1->trigger();
        }
        chooser.answers = {QString::fromStdString(page),
                           QString::fromStdString(folder.file("links.csv"))};
        LoopGaps loop;
        open = measureCommand(loop, form.OpenHTML1);
        listBytes = double(std::filesystem::file_size(kWorkingFileName));
        std::printf("records: %s\n", form.statusText().toUtf8().constData());
        if (!positionsPast2GiBAreRight(form, kWorkingFileName)) {
            return 1;
        }
        convert = measureCommand(loop, form.ConverttoCSV1);
        std::printf("links: %s\n", form.statusText().toUtf8().constData());
        save = measureCommand(loop, form.SaveasCSV1);
        linksBytes = double(std::filesystem::file_size(folder.file("links.csv")));
    }
    const double windowPeak = peakBytes();
    if (!errorBox.shown.empty()) {
        std::fprintf(stderr, "a command failed: %s\n", errorBox.shown[0].text.toUtf8().constData());
        return 1;
    }

    // Baselines: the same work without the window.
    testing::HeadlessView view;
    view.sortOn = sort;
    const double scanCore = secondsOf([&] { scanAnchors(view, page, kFullExtractEdition); });
    const double scanSet = bulkSetSeconds(view.text());
    const double convertCore = secondsOf([&] { convertToCsv(view, kFullExtractEdition); });
    const double convertSet = bulkSetSeconds(view.text());
    const double saveCore =
        secondsOf([&] { writeFileReplacing(folder.file("baseline.csv"), view.text()); });

    std::printf("page: %.1f MB, list %.1f MB, links %.1f MB%s\n", pageBytes / 1e6, listBytes / 1e6,
                linksBytes / 1e6, sort ? ", sorted" : "");
    report("Open HTML", open.seconds, scanCore + scanSet, scanCore);
    report("Convert to CSV", convert.seconds, convertCore + convertSet, convertCore);
    report("Save as CSV", save.seconds, saveCore + convertSet, saveCore);
    reportLoop("Open HTML", open, listBytes, pageBytes, false);
    reportLoop("Convert to CSV", convert, listBytes, pageBytes, true);
    reportLoop("Save as CSV", save, listBytes, pageBytes, false);
    std::printf("the three commands: %.2f s, CPU time %.2f s\n",
                open.seconds + convert.seconds + save.seconds,
                open.cpuSeconds + convert.cpuSeconds + save.cpuSeconds);
    std::printf("peak memory of the window's run: %.0f MB = %.2f x the page\n", windowPeak / 1e6,
                windowPeak / pageBytes);
    return 0;
}
