// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QProgressBar>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "form_fixture.h"

namespace quorvel {
namespace {

using testing::FormTest;
using namespace std::chrono_literals;

class Progress : public FormTest {
  protected:
    // The bar's value at each turn of the event loop while it shows.
    std::vector<int> watchBar(const std::function<void()>& command) {
        std::vector<int> shown;
        QTimer watcher;
        watcher.setInterval(0);
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            if (form.progressBar()->isVisible()) {
                shown.push_back(form.progressBar()->value());
            }
        });
        watcher.start();
        command();
        watcher.stop();
        return shown;
    }
    std::string bigPage() const { return page(testing::bigPageHtml()); }
};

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
        const std::vector<std::vector<int>> steps = stepsOf(watchBar([&] { open(html); }));
        ASSERT_FALSE(steps.empty()) << "the bar was not shown";
        EXPECT_LE(steps.size(), c.mostSteps) << "the bar went back within a step";
        // The reading is seen from near its start to its end.
        EXPECT_LT(steps.front().front(), 50);
        EXPECT_EQ(steps.front().back(), 100);
        EXPECT_FALSE(form.progressBar()->isVisible());
        EXPECT_TRUE(errorBox.shown.empty());
    }

    // A command's bar is its own: the conversion's starts again from nothing.
    const std::vector<int> converting = watchBar([&] { form.ConverttoCSV1->trigger(); });
    ASSERT_FALSE(converting.empty());
    EXPECT_LT(converting.front(), 50);
    EXPECT_FALSE(form.progressBar()->isVisible());
}

TEST_F(Progress, aShortCommandShowsNoBar) {
    const std::string html = page("<a href=\"http://x/\">x</a>");
    EXPECT_TRUE(watchBar([&] { open(html); }).empty());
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
