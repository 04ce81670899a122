// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

// End to end: the real main window, offscreen, through "Open HTML", "Convert to CSV" and
// "Save as CSV" on a generated anchor-dense page, each command timed beside its baseline: the
// core's own work for that command (with a headless view) plus one bulk set of the same text
// into a fresh view widget. Reports the peak memory of the window's run against the page size.
//   quorvel_window_bench [megabytes]   (default 100)

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <Qsci/qsciscintilla.h>
#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "QuorvelUnit1.h"
#include "anchor_scan.h"
#include "command_dispatcher.h"
#include "editions.h"
#include "file_io.h"
#include "headless_view.h"
#include "link_conversion.h"
#include "page_generator.h"
#include "scripted_seams.h"
#include "temp_dir.h"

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

void report(const char* command, double seconds, double baseline) {
    std::printf("%-16s %7.2f s   baseline %7.2f s   ratio %.2f\n", command, seconds, baseline,
                seconds / baseline);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    const double megabytes = argc > 1 ? std::atof(argv[1]) : 100.0;
    testing::TempDir folder;
    testing::CurrentDirectory inFolder(folder.path());
    const std::string page = folder.file("page.html");
    // The page is made in a child process, so that making it does not count in the peak.
    if (const pid_t child = ::fork(); child == 0) {
        testing::writeBytes(
            page, bench::generatePage(bench::PageKind::AnchorDense, std::size_t(megabytes * 1e6)));
        std::_Exit(0);
    } else {
        int status = 0;
        ::waitpid(child, &status, 0);
    }
    const double pageBytes = double(std::filesystem::file_size(page));

    QApplication application(argc, argv);
    testing::ScriptedFileChooser chooser;
    testing::RecordingErrorBox errorBox;
    CommandDispatcher dispatcher(QStringLiteral("Html_quorvel"), errorBox);
    double openSeconds = 0, convertSeconds = 0, saveSeconds = 0;
    {
        TForm1 form(kFullEdition, dispatcher, chooser);
        form.show();
        QApplication::processEvents();
        chooser.answers = {QString::fromStdString(page),
                           QString::fromStdString(folder.file("links.csv"))};
        openSeconds = secondsOf([&] {
            form.OpenHTML1->trigger();
            QApplication::processEvents();
        });
        std::printf("records: %s\n", form.statusText().toUtf8().constData());
        convertSeconds = secondsOf([&] {
            form.ConverttoCSV1->trigger();
            QApplication::processEvents();
        });
        std::printf("links: %s\n", form.statusText().toUtf8().constData());
        saveSeconds = secondsOf([&] {
            form.SaveasCSV1->trigger();
            QApplication::processEvents();
        });
    }
    const double windowPeak = peakBytes();
    if (!errorBox.shown.empty()) {
        std::fprintf(stderr, "a command failed: %s\n", errorBox.shown[0].text.toUtf8().constData());
        return 1;
    }

    // Baselines: the same work without the window.
    testing::HeadlessView view;
    const double scanCore = secondsOf([&] { scanAnchors(view, page, kFullExtractEdition); });
    const double scanSet = bulkSetSeconds(view.text());
    const double convertCore = secondsOf([&] { convertToCsv(view, kFullExtractEdition); });
    const double convertSet = bulkSetSeconds(view.text());
    const double saveCore =
        secondsOf([&] { writeFileReplacing(folder.file("baseline.csv"), view.text()); });

    std::printf("page: %.1f MB\n", pageBytes / 1e6);
    report("Open HTML", openSeconds, scanCore + scanSet);
    report("Convert to CSV", convertSeconds, convertCore + convertSet);
    report("Save as CSV", saveSeconds, saveCore + convertSet);
    std::printf("peak memory of the window's run: %.0f MB = %.2f x the page\n", windowPeak / 1e6,
                windowPeak / pageBytes);
    return 0;
}
