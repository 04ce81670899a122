// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

// How fast the real main window's text view answers on a big list, offscreen: keys sent to the
// focused widget as Qt delivers them, each timed from before the key to the end of the view's
// next paint, with the caret at the start, in the middle and near the end of the list; then a
// screen reader's queries through Qt's accessibility API, and an arrow key while a client answers
// each caret move as Orca does (caret offset, the caret's line, the character count).
//   quorvel_view_response_bench [megabytes] [Google Benchmark flags]
// The list is of about 95-byte lines with a few 2- and 3-byte characters in each, so that
// character offsets are not byte offsets: 1024 MB (10^6 bytes) unless QUORVEL_VIEW_MB or the
// argument says otherwise. QUORVEL_VIEW_CASES picks cases by regular expression (as
// --benchmark_filter does), QUORVEL_VIEW_REPS the repetitions of each (5).
// "Near the end" is 250 lines before the last, so that five Page Downs still move the caret.

#include <benchmark/benchmark.h>

#include <Qsci/qsciscintilla.h>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "QuorvelUnit1.h"
#include "command_dispatcher.h"
#include "editions.h"
#include "form_extract_view.h"
#include "scripted_seams.h"
#include "temp_dir.h"

namespace quorvel::bench {
namespace {

using Clock = std::chrono::steady_clock;

double megabytesWanted(int argc, char** argv) {
    if (argc > 1) {
        return std::atof(argv[1]);
    }
    const char* megabytes = std::getenv("QUORVEL_VIEW_MB");
    return megabytes != nullptr ? std::atof(megabytes) : 1024.0;
}

int repetitions() {
    const char* reps = std::getenv("QUORVEL_VIEW_REPS");
    return reps != nullptr ? std::max(1, std::atoi(reps)) : 5;
}

struct GeneratedList {
    std::string bytes;
    long lines = 0;
    long characters = 0;
};

// Lines of 93 bytes and CR LF, each different, each with two 2-byte and three 3-byte characters.
GeneratedList generateList(std::size_t bytes) {
    GeneratedList list;
    list.bytes.reserve(bytes + 128);
    std::string line;
    while (list.bytes.size() < bytes) {
        line = "http://www.example.org/caf\xc3\xa9/na\xc3\xafve/\xe4\xb8\xad\xe6\x96\x87/" +
               std::to_string(list.lines) + " , page \xe2\x80\x93 ";
        line.resize(93, 'x');
        line += "\r\n";
        list.bytes += line;
        list.characters += 95 - 8;  // 13 bytes of the line make 5 characters
        ++list.lines;
    }
    return list;
}

// The view's paints, seen before the view handles them.
class PaintCounter : public QObject {
  public:
    explicit PaintCounter(QWidget& viewport) { viewport.installEventFilter(this); }
    int count() const { return count_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++count_;
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    int count_ = 0;
};

// What a client such as Orca does on each caret move of the view: it asks for the caret's offset,
// the line there and the character count. Its questions reach the window as the event loop runs,
// after the event, as a bridge's calls over D-Bus would.
struct CaretClient {
    QObject* view = nullptr;
    bool answering = false;
    int asked = 0;
    int answered = 0;
    static CaretClient& instance() {
        static CaretClient client;
        return client;
    }
};

void heard(QAccessibleEvent* event) {
    CaretClient& client = CaretClient::instance();
    if (!client.answering || event->type() != QAccessible::TextCaretMoved ||
        event->object() != client.view) {
        return;
    }
    ++client.asked;
    QObject* view = client.view;
    QMetaObject::invokeMethod(
        qApp,
        [view] {
            QAccessibleTextInterface* text =
                QAccessible::queryAccessibleInterface(view)->textInterface();
            const int caret = text->cursorPosition();
            int start = 0, end = 0;
            benchmark::DoNotOptimize(
                text->textAtOffset(caret, QAccessible::LineBoundary, &start, &end));
            benchmark::DoNotOptimize(text->characterCount());
            ++CaretClient::instance().answered;
        },
        Qt::QueuedConnection);
}

// The window, its list, and what the cases share.
class ViewBench {
  public:
    explicit ViewBench(GeneratedList list)
        : dispatcher_(QStringLiteral("Html_quorvel"), errorBox_),
          form_(kFullEdition, dispatcher_, chooser_) {
        form_.show();
        QApplication::processEvents();
        lines_ = list.lines;
        characters_ = list.characters;
        bytes_ = list.bytes.size();
        form_.view().setViewText(std::move(list.bytes));
        settle();
        paints_.emplace(*form_.Memo1->viewport());
        form_.Memo1->setFocus();
        settle();
    }

    long lines() const { return lines_; }
    long characters() const { return characters_; }
    std::size_t bytes() const { return bytes_; }
    QsciScintilla& widget() { return *form_.Memo1; }
    // Keys go where Qt sends them: to the focused widget.
    QWidget* keyTarget() {
        QWidget* focused = QApplication::focusWidget();
        return focused != nullptr ? focused : form_.Memo1;
    }

    long send(unsigned int message, unsigned long w = 0, long l = 0) {
        return form_.Memo1->SendScintilla(message, w, l);
    }
    long lineStart(long line) {
        return send(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    }
    long caretLine() {
        return send(QsciScintillaBase::SCI_LINEFROMPOSITION,
                    static_cast<unsigned long>(send(QsciScintillaBase::SCI_GETCURRENTPOS)));
    }
    bool selectionEmpty() {
        return send(QsciScintillaBase::SCI_GETSELECTIONSTART) ==
               send(QsciScintillaBase::SCI_GETSELECTIONEND);
    }
    void caretTo(long position) {
        send(QsciScintillaBase::SCI_GOTOPOS, static_cast<unsigned long>(position));
        settle();
    }
    // Lets everything the last change asked for run, paints included.
    void settle() {
        for (int pass = 0; pass < 3; ++pass) {
            QApplication::processEvents();
        }
    }

    // Seconds from before act() to the end of the view's next paint (and of any paint asked for
    // at once after it), and, with a client answering, of its answers; a negative time when that
    // did not come within ten minutes.
    double timeToPaint(const std::function<void()>& act) {
        CaretClient& client = CaretClient::instance();
        const int paintsBefore = paints_->count();
        const int askedBefore = client.asked;
        const auto start = Clock::now();
        act();
        const auto deadline = start + std::chrono::minutes(10);
        const auto done = [&] {
            return paints_->count() > paintsBefore &&
                   (client.asked == askedBefore || client.answered == client.asked);
        };
        while (!done()) {
            if (Clock::now() > deadline) {
                return -1;
            }
            QApplication::processEvents();
            if (!done()) {
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
        }
        for (int more = paints_->count(); more < paintsBefore + 8; more = paints_->count()) {
            QApplication::processEvents();
            if (paints_->count() == more) {
                break;
            }
        }
        return std::chrono::duration<double>(Clock::now() - start).count();
    }
    // Seconds from before act() to the end of what it posted, for a key that changes nothing on
    // screen.
    double timeToHandled(const std::function<void()>& act) {
        const auto start = Clock::now();
        act();
        QApplication::processEvents();
        return std::chrono::duration<double>(Clock::now() - start).count();
    }

    // A screen reader starts listening, and stays.
    QAccessibleTextInterface& reader() {
        if (!readerOn_) {
            CaretClient::instance().view = form_.Memo1;
            QAccessible::installUpdateHandler(heard);
            QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(true);
            readerOn_ = true;
            settle();
        }
        return *QAccessible::queryAccessibleInterface(form_.Memo1)->textInterface();
    }
    // The reader's character count, asked once, after the edits the key cases made.
    long readerCharacters() {
        if (readerCharacters_ < 0) {
            readerCharacters_ = reader().characterCount();
        }
        return readerCharacters_;
    }

  private:
    testing::ScriptedFileChooser chooser_;
    testing::RecordingErrorBox errorBox_;
    CommandDispatcher dispatcher_;
    TForm1 form_;
    std::optional<PaintCounter> paints_;
    long lines_ = 0;
    long characters_ = 0;
    std::size_t bytes_ = 0;
    bool readerOn_ = false;
    long readerCharacters_ = -1;
};

ViewBench* theBench = nullptr;

// Every time measured, by case, in the order the cases ran, for the summary.
std::vector<std::pair<std::string, std::vector<double>>>& measured() {
    static std::vector<std::pair<std::string, std::vector<double>>> times;
    return times;
}
void record(const std::string& name, double seconds) {
    auto& times = measured();
    auto found = std::find_if(times.begin(), times.end(),
                              [&](const auto& entry) { return entry.first == name; });
    if (found == times.end()) {
        times.emplace_back(name, std::vector<double>{});
        found = times.end() - 1;
    }
    found->second.push_back(seconds);
}

enum class Where { Start, Middle, End };
const char* nameOf(Where where) {
    return where == Where::Start ? "start" : where == Where::Middle ? "middle" : "end";
}
long anchorLine(Where where) {
    const long lines = theBench->send(QsciScintillaBase::SCI_GETLINECOUNT);
    return where == Where::Start ? 0 : where == Where::Middle ? lines / 2 : lines - 250;
}

// Puts the caret at the start of where's line unless it is already within `slack` lines after
// it, with nothing selected.
void caretNear(Where where, long slack) {
    const long line = anchorLine(where);
    const long at = theBench->caretLine();
    if (at < line || at > line + slack || !theBench->selectionEmpty()) {
        theBench->caretTo(theBench->lineStart(line));
    }
}

using Case = std::function<double()>;

void run(benchmark::State& state, const std::string& name, const Case& timed) {
    for (auto _ : state) {
        const double seconds = timed();
        if (seconds < 0) {
            state.SkipWithError("no paint within ten minutes");
            break;
        }
        state.SetIterationTime(seconds);
        record(name, seconds);
    }
    state.counters["list_MB"] = double(theBench->bytes()) / 1e6;
}

void add(const std::string& name, Case timed, int times = repetitions()) {
    benchmark::RegisterBenchmark(
        name.c_str(), [name, timed](benchmark::State& state) { run(state, name, timed); })
        ->UseManualTime()
        ->Iterations(1)
        ->Repetitions(times)
        ->DisplayAggregatesOnly(true)
        ->ComputeStatistics(
            "max",
            [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); })
        ->Unit(benchmark::kMillisecond);
}

// A case that did not do what it stands for is said so, on stderr and in the summary: its time
// would be that of something else.
int& failedChecks() {
    static int failed = 0;
    return failed;
}
void check(bool done, const std::string& what) {
    if (!done) {
        ++failedChecks();
        std::fprintf(stderr, "check failed: %s\n", what.c_str());
    }
}
long caretPosition() {
    return theBench->send(QsciScintillaBase::SCI_GETCURRENTPOS);
}
long textLength() {
    return theBench->send(QsciScintillaBase::SCI_GETTEXTLENGTH);
}

double key(Qt::Key pressed, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    return theBench->timeToPaint(
        [&] { QTest::keyClick(theBench->keyTarget(), pressed, modifiers); });
}
double typed(char c) {
    return theBench->timeToPaint([&] { QTest::keyClick(theBench->keyTarget(), c); });
}

double timeQuery(const std::function<void()>& query) {
    const auto start = Clock::now();
    query();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void addKeyCases() {
    for (const Where where : {Where::Start, Where::Middle, Where::End}) {
        const std::string at = std::string("/") + nameOf(where);
        add("key/type" + at, [where] {
            caretNear(where, 0);
            const double seconds = typed('x');
            const long caret = caretPosition();
            check(caret > 0 && theBench->send(QsciScintillaBase::SCI_GETCHARAT,
                                              static_cast<unsigned long>(caret - 1)) == 'x',
                  "a typed x is before the caret");
            return seconds;
        });
        add("key/right" + at, [where] {
            caretNear(where, 0);
            const long before = caretPosition();
            const double seconds = key(Qt::Key_Right);
            check(caretPosition() > before, "Right moves the caret");
            return seconds;
        });
        add("key/down" + at, [where] {
            caretNear(where, 10);
            const long before = theBench->caretLine();
            const double seconds = key(Qt::Key_Down);
            check(theBench->caretLine() == before + 1, "Down moves the caret a line down");
            return seconds;
        });
        add("key/pageDown" + at, [where] {
            caretNear(where, 200);
            const long before = theBench->caretLine();
            const double seconds = key(Qt::Key_PageDown);
            check(theBench->caretLine() > before + 5, "Page Down moves the caret a page down");
            return seconds;
        });
        // Shift+Page Down selects a screenful; each repetition another.
        add("key/selectPage" + at, [where] {
            const long line = anchorLine(where);
            const long caret = theBench->caretLine();
            if (caret < line || caret > line + 200 ||
                theBench->send(QsciScintillaBase::SCI_GETANCHOR) != theBench->lineStart(line)) {
                theBench->caretTo(theBench->lineStart(line));
            }
            const long before = theBench->caretLine();
            const double seconds = key(Qt::Key_PageDown, Qt::ShiftModifier);
            check(theBench->caretLine() > before + 5 &&
                      theBench->send(QsciScintillaBase::SCI_GETANCHOR) == theBench->lineStart(line),
                  "Shift+Page Down selects a page");
            return seconds;
        });
        add("key/selectAll" + at, [where] {
            theBench->caretTo(theBench->lineStart(anchorLine(where)));
            const double seconds = key(Qt::Key_A, Qt::ControlModifier);
            check(theBench->send(QsciScintillaBase::SCI_GETSELECTIONSTART) == 0 &&
                      theBench->send(QsciScintillaBase::SCI_GETSELECTIONEND) == textLength(),
                  "Ctrl+A selects everything");
            return seconds;
        });
        // Copying changes nothing on screen: timed to the end of what the key set going.
        add("key/copy30Lines" + at, [where] {
            const long from = theBench->lineStart(anchorLine(where));
            const long to = theBench->lineStart(anchorLine(where) + 30);
            if (theBench->send(QsciScintillaBase::SCI_GETSELECTIONSTART) != from ||
                theBench->send(QsciScintillaBase::SCI_GETSELECTIONEND) != to) {
                theBench->send(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(from), to);
                theBench->settle();
            }
            QApplication::clipboard()->clear();
            const double seconds = theBench->timeToHandled(
                [] { QTest::keyClick(theBench->keyTarget(), Qt::Key_C, Qt::ControlModifier); });
            check(QApplication::clipboard()->text().count(QLatin1Char('\n')) == 30,
                  "Ctrl+C copies the 30 lines selected");
            return seconds;
        });
    }
    add("key/ctrlEnd/start", [] {
        theBench->caretTo(0);
        const double seconds = key(Qt::Key_End, Qt::ControlModifier);
        check(caretPosition() == textLength(), "Ctrl+End moves the caret to the end");
        return seconds;
    });
    // Back to the start once the end was edited, and the first key there: the document catches
    // up on the edit on the first change before it.
    add("key/ctrlHomeAfterEditAtEnd", [] {
        caretNear(Where::End, 0);
        QTest::keyClick(theBench->keyTarget(), 'y');
        theBench->settle();
        const double seconds = key(Qt::Key_Home, Qt::ControlModifier);
        check(caretPosition() == 0, "Ctrl+Home moves the caret to the start");
        return seconds;
    });
    add("key/typeAtStartAfterEditAtEnd", [] {
        caretNear(Where::End, 0);
        QTest::keyClick(theBench->keyTarget(), 'y');
        theBench->settle();
        QTest::keyClick(theBench->keyTarget(), Qt::Key_Home, Qt::ControlModifier);
        theBench->settle();
        const double seconds = typed('x');
        check(theBench->send(QsciScintillaBase::SCI_GETCHARAT, 0) == 'x',
              "a typed x is at the start");
        return seconds;
    });
    // What an input method asks the focused widget on each caret move (Qt's platform input
    // context does it through the focus object); offscreen there is no input method to ask it.
    for (const Where where : {Where::Start, Where::End}) {
        add(std::string("inputMethod/surroundingText/") + nameOf(where), [where] {
            caretNear(where, 10);
            QInputMethodQueryEvent query(Qt::ImSurroundingText | Qt::ImCursorPosition |
                                         Qt::ImAnchorPosition);
            const double seconds =
                timeQuery([&] { QApplication::sendEvent(theBench->keyTarget(), &query); });
            check(query.value(Qt::ImSurroundingText)
                      .toString()
                      .contains(QStringLiteral("example.org")),
                  "the input method is given the text around the caret");
            return seconds;
        });
    }
}

void addReaderCases() {
    // Once: a screen reader starts listening on the big list, and its first question is answered
    // (the view's character index is there from the list's loading, not made now).
    add(
        "reader/start/characterCount",
        [] {
            const auto start = Clock::now();
            const int count = theBench->reader().characterCount();
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            check(count > 0, "the reader's first count is the text's");
            return seconds;
        },
        1);
    add("reader/characterCount", [] {
        QAccessibleTextInterface& text = theBench->reader();
        int count = 0;
        const double seconds = timeQuery([&] { count = text.characterCount(); });
        check(count == theBench->send(QsciScintillaBase::SCI_COUNTCHARACTERS, 0, textLength()),
              "the character count is the text's");
        return seconds;
    });
    struct Boundary {
        const char* name;
        QAccessible::TextBoundaryType type;
    };
    for (const Boundary boundary :
         {Boundary{"char", QAccessible::CharBoundary}, Boundary{"word", QAccessible::WordBoundary},
          Boundary{"line", QAccessible::LineBoundary}}) {
        for (const Where where : {Where::Start, Where::End}) {
            add(std::string("reader/textAtOffset/") + boundary.name + "/" + nameOf(where),
                [boundary, where] {
                    QAccessibleTextInterface& text = theBench->reader();
                    const int offset =
                        where == Where::Start ? 30 : int(theBench->readerCharacters() - 150);
                    int start = 0, end = 0;
                    QString found;
                    const double seconds = timeQuery(
                        [&] { found = text.textAtOffset(offset, boundary.type, &start, &end); });
                    check(!found.isEmpty() && start <= offset && offset < end,
                          std::string("the ") + boundary.name + " at an offset is found");
                    return seconds;
                });
        }
    }
    add("reader/text/first100", [] {
        QAccessibleTextInterface& text = theBench->reader();
        return timeQuery([&] { benchmark::DoNotOptimize(text.text(0, 100)); });
    });
    add("reader/text/last100", [] {
        QAccessibleTextInterface& text = theBench->reader();
        const int end = int(theBench->readerCharacters());
        QString found;
        const double seconds = timeQuery([&] { found = text.text(end - 100, end); });
        check(found.size() == 100 && found.endsWith(QStringLiteral("\r\n")),
              "the last 100 characters are the list's");
        return seconds;
    });
    add("reader/cursorPosition/end", [] {
        QAccessibleTextInterface& text = theBench->reader();
        caretNear(Where::End, 0);
        int offset = 0;
        const double seconds = timeQuery([&] { offset = text.cursorPosition(); });
        check(offset > theBench->readerCharacters() - 300 * 87 &&
                  offset < theBench->readerCharacters(),
              "the caret is near the end");
        return seconds;
    });
    add("reader/selection/end", [] {
        QAccessibleTextInterface& text = theBench->reader();
        const long from = theBench->lineStart(anchorLine(Where::End));
        const long to = theBench->lineStart(anchorLine(Where::End) + 30);
        if (theBench->send(QsciScintillaBase::SCI_GETSELECTIONSTART) != from ||
            theBench->send(QsciScintillaBase::SCI_GETSELECTIONEND) != to) {
            theBench->send(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(from), to);
            theBench->settle();
        }
        int start = 0, end = 0;
        const double seconds = timeQuery([&] { text.selection(0, &start, &end); });
        // The lines are of 87 characters, but for what the key cases typed in the first.
        check(end - start >= 30 * 87 && end - start < 30 * 87 + 100,
              "the selection is the 30 lines selected");
        return seconds;
    });
    add("reader/offsetAtPoint/end", [] {
        QAccessibleTextInterface& text = theBench->reader();
        caretNear(Where::End, 0);
        QWidget* viewport = theBench->widget().viewport();
        const QPoint point = viewport->mapToGlobal(viewport->rect().center());
        int offset = 0;
        const double seconds = timeQuery([&] { offset = text.offsetAtPoint(point); });
        check(offset > theBench->readerCharacters() - 250 * 95 &&
                  offset < theBench->readerCharacters(),
              "the offset at a point near the end is near the end");
        return seconds;
    });
    add("reader/characterRect/end", [] {
        QAccessibleTextInterface& text = theBench->reader();
        caretNear(Where::End, 0);
        const int offset = int(theBench->readerCharacters() - 150);
        QRect rect;
        const double seconds = timeQuery([&] { rect = text.characterRect(offset); });
        check(!rect.isEmpty(), "a character near the end has extents");
        return seconds;
    });
    for (const Where where : {Where::Start, Where::End}) {
        add(std::string("reader/downWithCaretClient/") + nameOf(where), [where] {
            theBench->reader();
            caretNear(where, 10);
            CaretClient& client = CaretClient::instance();
            const int asked = client.asked;
            client.answering = true;
            const double seconds = key(Qt::Key_Down);
            client.answering = false;
            check(client.asked > asked && client.answered == client.asked,
                  "the client was told of the caret move and answered");
            return seconds;
        });
    }
}

void printSummary() {
    std::printf("\nlist: %.0f MB, %ld lines, %ld characters; medians and maxima in ms\n",
                double(theBench->bytes()) / 1e6, theBench->lines(), theBench->characters());
    std::map<std::string, double> medians;
    for (auto& [name, times] : measured()) {
        std::sort(times.begin(), times.end());
        medians[name] = times[times.size() / 2];
    }
    if (failedChecks() > 0) {
        std::printf("%d CHECKS FAILED: see stderr\n", failedChecks());
    }
    std::printf("%-40s %10s %10s %5s %12s\n", "case", "median", "max", "reps", "x at start");
    for (const auto& [name, times] : measured()) {
        const double median = medians[name];
        std::string atStart = name;
        for (const char* place : {"/middle", "/end"}) {
            if (const auto cut = atStart.rfind(place);
                cut != std::string::npos && cut + std::string(place).size() == atStart.size()) {
                atStart.replace(cut, std::string::npos, "/start");
            }
        }
        std::printf("%-40s %10.2f %10.2f %5zu", name.c_str(), median * 1e3, times.back() * 1e3,
                    times.size());
        if (atStart != name && medians.count(atStart) != 0 && medians[atStart] > 0) {
            std::printf(" %12.1f", median / medians[atStart]);
        }
        std::printf("\n");
    }
}

}  // namespace
}  // namespace quorvel::bench

int main(int argc, char** argv) {
    using namespace quorvel;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // QUORVEL_VIEW_CASES stands for --benchmark_filter, unless that is given.
    std::vector<char*> args(argv, argv + argc);
    std::string filter;
    if (const char* cases = std::getenv("QUORVEL_VIEW_CASES"); cases != nullptr) {
        filter = std::string("--benchmark_filter=") + cases;
        args.insert(args.begin() + 1, filter.data());
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    QApplication application(count, args.data());
    std::setlocale(LC_NUMERIC, "C");  // figures with a decimal point, whatever the locale
    const double megabytes = bench::megabytesWanted(count, args.data());

    testing::TempDir folder;
    testing::CurrentDirectory inFolder(folder.path());
    const auto made = bench::Clock::now();
    bench::ViewBench view(bench::generateList(std::size_t(megabytes * 1e6)));
    std::printf("list of %.0f MB, %ld lines, shown in %.1f s; keys go to a %s\n",
                double(view.bytes()) / 1e6, view.lines(),
                std::chrono::duration<double>(bench::Clock::now() - made).count(),
                view.keyTarget()->metaObject()->className());
    bench::theBench = &view;
    benchmark::AddCustomContext("list", std::to_string(view.bytes()) + " bytes, " +
                                            std::to_string(view.lines()) + " lines");
    bench::addKeyCases();
    bench::addReaderCases();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    bench::printSummary();
    // The window goes with its list before the application.
    bench::theBench = nullptr;
    return 0;
}
