// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "form_fixture.h"
#include "wait_for.h"

namespace quorvel {
namespace {

using testing::FormTest;
using testing::waitFor;
using Phase = FormExtractView::Phase;
using Step = FormExtractView::Step;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// What the bar showed at a turn of the window's event loop, and when, counted from before the
// command was chosen.
struct Sample {
    bool visible;
    int value;
    Clock::duration since;
};

class Progress : public FormTest {
  protected:
    // Runs the command and records the bar at every turn of the window's event loop. With hold
    // set, the command waits at its first stop point in the reading until the bar has been seen,
    // and at the end of the reading until the bar has been seen full, so that the record holds
    // both however the machine shares its time between the threads.
    std::vector<Sample> watchBar(const std::function<void()>& command, bool hold = true) {
        std::vector<Sample> samples;
        std::atomic<int> lastShown = -1;
        const Clock::time_point start = Clock::now();
        QTimer watcher;
        watcher.setInterval(1ms);
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            const bool visible = form.progressBar()->isVisible();
            samples.push_back({visible, form.progressBar()->value(), Clock::now() - start});
            if (visible) {
                lastShown = form.progressBar()->value();
            }
        });
        std::atomic<bool> startHeld = false;
        if (hold) {
            form.view().setStopPointSeen([&](Phase seen) {
                if (seen != Phase::Reading) {
                    return;
                }
                if (!startHeld.exchange(true)) {
                    waitFor([&] { return lastShown >= 0; });
                }
                if (form.view().progress() >= 1.0) {
                    waitFor([&] { return lastShown == 100; });
                }
            });
        }
        watcher.start();
        command();
        watcher.stop();
        form.view().setStopPointSeen({});
        return samples;
    }
    std::string bigPage() const { return page(testing::bigPageHtml()); }
};

std::vector<int> shownValues(const std::vector<Sample>& samples) {
    std::vector<int> shown;
    for (const auto& sample : samples) {
        if (sample.visible) {
            shown.push_back(sample.value);
        }
    }
    return shown;
}

// The bar's values in the steps they fall into: a step's values never go back, and the next
// step starts again from the start.
std::vector<std::vector<int>> stepsOf(const std::vector<int>& shown) {
    std::vector<std::vector<int>> steps;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (i == 0 || shown[i] < shown[i - 1]) {
            steps.emplace_back();
        }
        steps.back().push_back(shown[i]);
    }
    return steps;
}

TEST_F(Progress, theBarShowsHowFarEachStepHasComeAndGoesAwayAtTheEnd) {
    const std::string html = bigPage();
    form.setProgressTiming(0ms, 1ms);
    struct Case {
        const char* what;
        bool sorted;
        // reading, then sorting and showing the sorted list, then writing urlsave.txt
        std::size_t mostSteps;
    };
    for (const Case c : {Case{"unsorted", false, 2}, Case{"sorted", true, 4}}) {
        SCOPED_TRACE(c.what);
        if (form.Sort1->isChecked() != c.sorted) {
            form.Sort1->trigger();
        }
        const std::vector<std::vector<int>> steps =
            stepsOf(shownValues(watchBar([&] { open(html); })));
        ASSERT_FALSE(steps.empty()) << "the bar was not shown";
        EXPECT_LE(steps.size(), c.mostSteps) << "the bar went back within a step";
        // The reading is seen from near its start to its end.
        EXPECT_LT(steps.front().front(), 50);
        EXPECT_EQ(steps.front().back(), 100);
        EXPECT_FALSE(form.progressBar()->isVisible());
        EXPECT_TRUE(errorBox.shown.empty());
    }

    // A command's bar is its own: the conversion's starts again from nothing.
    const std::vector<int> converting =
        shownValues(watchBar([&] { form.ConverttoCSV1->trigger(); }));
    ASSERT_FALSE(converting.empty());
    EXPECT_LT(converting.front(), 50);
    EXPECT_FALSE(form.progressBar()->isVisible());
}

// The bar waits half a second from a command's start: a short command shows none. When the
// window saw it is counted from before the command was chosen, so a slow machine can only make
// the bar come later than the record says, never sooner.
TEST_F(Progress, theBarShowsOnlyOnceACommandHasRunHalfASecond) {
    const auto shownTooSoon = [](const std::vector<Sample>& samples) {
        return std::any_of(samples.begin(), samples.end(),
                           [](const Sample& s) { return s.visible && s.since < 500ms; });
    };
    const std::vector<Sample> small =
        watchBar([&] { open(page("<a href=\"http://x/\">x</a>")); }, false);
    EXPECT_FALSE(shownTooSoon(small));

    // A long command, held at its start until the bar shows, shows it after the wait.
    const std::vector<Sample> big = watchBar([&] { open(bigPage()); });
    EXPECT_FALSE(shownTooSoon(big));
    EXPECT_TRUE(std::any_of(big.begin(), big.end(), [](const Sample& s) { return s.visible; }))
        << "the bar never showed";
}

// What the window's thread shows, read there from a command's thread, which waits for it.
template <typename Read>
auto onWindowThread(QObject* context, Read read) {
    decltype(read()) value{};
    QMetaObject::invokeMethod(
        context, [&] { value = read(); }, Qt::BlockingQueuedConnection);
    return value;
}

// What the bar said, in its text and to screen readers, once the window had caught up with a
// step's first stop point.
struct BarAtStep {
    QString text;
    QString description;
};

TEST_F(Progress, theBarNamesTheStepItIsInOnItAndToScreenReaders) {
    const std::string html = bigPage();
    form.setProgressTiming(0ms, 1ms);
    form.Sort1->setChecked(true);
    const std::map<Phase, Step> stepOf = {{Phase::Reading, Step::Reading},
                                          {Phase::Sorting, Step::Sorting},
                                          {Phase::Showing, Step::Showing},
                                          {Phase::Writing, Step::Writing}};
    const std::map<Step, QString> nameOf = {{Step::Reading, "Reading"},
                                            {Step::Sorting, "Sorting"},
                                            {Step::Showing, "Showing"},
                                            {Step::Writing, "Writing"}};
    std::mutex mutex;
    std::map<Step, BarAtStep> seen;
    QProgressBar* bar = form.progressBar();
    // At the first stop point of each step (the showing of the sorted list has stop points of
    // its own before it is a step), the command waits until the bar names the step.
    form.view().setStopPointSeen([&](Phase phase) {
        const Step step = stepOf.at(phase);
        if (form.view().step() != step) {
            return;
        }
        {
            const std::lock_guard lock(mutex);
            if (!seen.emplace(step, BarAtStep{}).second) {
                return;
            }
        }
        const auto read = [&] {
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(bar);
            return BarAtStep{bar->isVisible() ? bar->text() : QString(),
                             accessible->text(QAccessible::Description)};
        };
        BarAtStep shown;
        waitFor(
            [&] {
                shown = onWindowThread(bar, read);
                return shown.text.startsWith(nameOf.at(step) + " ");
            },
            30s);
        const std::lock_guard lock(mutex);
        seen[step] = shown;
    });
    open(html);
    form.view().setStopPointSeen({});

    ASSERT_TRUE(errorBox.shown.empty());
    for (const auto& [step, name] : nameOf) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(seen.count(step)) << "the command never reached the step";
        // The name, then how far the step has come.
        EXPECT_TRUE(seen[step].text.startsWith(name + " ")) << seen[step].text.toStdString();
        EXPECT_TRUE(seen[step].text.endsWith("%")) << seen[step].text.toStdString();
        EXPECT_EQ(seen[step].description, name);
    }
    // Once the command is over the bar names nothing.
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(QAccessible::queryAccessibleInterface(bar)->text(QAccessible::Description), "");
}

// The sort starts with passes over the whole list (finding its lines, handing out the memory of
// the sorted one) that take a good part of its time: the bar goes forward through them too,
// rather than standing at nothing until the sorting proper.
TEST_F(Progress, theSortsBarGoesForwardFromItsStart) {
    const std::string html = bigPage();
    form.Sort1->setChecked(true);
    std::mutex mutex;
    std::vector<double> atSortingStops;
    form.view().setStopPointSeen([&](Phase phase) {
        if (phase == Phase::Sorting) {
            const std::lock_guard lock(mutex);
            atSortingStops.push_back(form.view().progress());
        }
    });
    open(html);
    form.view().setStopPointSeen({});

    ASSERT_TRUE(errorBox.shown.empty());
    ASSERT_FALSE(atSortingStops.empty()) << "the sort had no stop points";
    // The first report already tells some of the work done.
    const auto nothingDone = std::count(atSortingStops.begin(), atSortingStops.end(), 0.0);
    EXPECT_LE(nothingDone, 1) << "of " << atSortingStops.size() << " stop points";
    EXPECT_GE(*std::max_element(atSortingStops.begin(), atSortingStops.end()), 0.99);
}

// The status line's count is of the records read; once the reading is over it shows them all,
// during the sort that follows, not only when the command ends.
TEST_F(Progress, theCountShowsEveryRecordReadBeforeTheSortEnds) {
    const std::string html = testing::bigPageHtml();
    const auto records = std::count(html.begin(), html.end(), '\n');  // an anchor a line
    const QString all = " Writing Line #: " + QString::number(records);
    form.Sort1->setChecked(true);
    std::atomic<bool> first = true;
    QString shownDuringSort;
    QLabel* statusLine = form.StatusBar1;
    form.view().setStopPointSeen([&](Phase phase) {
        if (phase != Phase::Sorting || !first.exchange(false)) {
            return;
        }
        waitFor(
            [&] {
                shownDuringSort = onWindowThread(statusLine, [&] { return statusLine->text(); });
                return shownDuringSort == all;
            },
            30s);
    });
    open(page(html));
    form.view().setStopPointSeen({});

    ASSERT_TRUE(errorBox.shown.empty());
    EXPECT_EQ(shownDuringSort, all);
    EXPECT_EQ(form.statusText(), all);
}

TEST_F(Progress, cancelIsAPushButtonDrawnAsOne) {
    QPushButton* cancel = form.cancelButton();
    EXPECT_FALSE(cancel->isFlat());
    QAccessibleInterface* button = QAccessible::queryAccessibleInterface(cancel);
    EXPECT_EQ(button->role(), QAccessible::Button);
    EXPECT_EQ(button->text(QAccessible::Name), "Cancel");
}

TEST_F(Progress, theBarIsAProgressBarToScreenReaders) {
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(form.progressBar());
    EXPECT_EQ(bar->role(), QAccessible::ProgressBar);
    EXPECT_EQ(bar->text(QAccessible::Name), "Progress");
    form.progressBar()->setValue(42);
    ASSERT_NE(bar->valueInterface(), nullptr);
    EXPECT_EQ(bar->valueInterface()->currentValue().toInt(), 42);
}

}  // namespace
}  // namespace quorvel
