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
    std::string bigPage() const {
        std::string html;
        while (html.size() < 16'000'000) {
            html += "<p><a href=\"http://x.example/page\">a link's text</a></p>\n";
        }
        return page(html);
    }
};

TEST_F(Progress, theBarShowsTheShareOfThePageReadAndGoesAwayAtTheEnd) {
    const std::string html = bigPage();
    form.setProgressTiming(0ms, 1ms);
    const std::vector<int> shown = watchBar([&] { open(html); });
    ASSERT_GE(shown.size(), 2u) << "the bar was not shown while the page was read";
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end())) << "the share read went back";
    EXPECT_LT(shown.front(), shown.back());
    EXPECT_LE(shown.back(), 100);
    EXPECT_FALSE(form.progressBar()->isVisible());
    EXPECT_TRUE(errorBox.shown.empty());

    // The conversion's bar is its own: it starts again from nothing.
    const std::vector<int> converting = watchBar([&] { form.ConverttoCSV1->trigger(); });
    ASSERT_FALSE(converting.empty());
    EXPECT_LT(converting.front(), shown.back());
    EXPECT_TRUE(std::is_sorted(converting.begin(), converting.end()));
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
