// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QProgressBar>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "form_fixture.h"
#include "wait_for.h"

namespace quorvel {
namespace {

using testing::FormTest;
using testing::waitFor;
using Phase = FormExtractView::Phase;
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
        std::size_t mostSteps;  // reading, then sorting, then writing urlsave.txt
    };
    for (const Case c : {Case{"unsorted", false, 2}, Case{"sorted", true, 3}}) {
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
