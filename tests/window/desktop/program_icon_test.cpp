// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include "form_fixture.h"
#include "program_icon.h"

namespace quorvel {
namespace {

using testing::FormTest;

TEST(BuiltInIcon, holdsEverySizeOfTheIconThemeAndIsDrawn) {
    const QIcon icon = builtInProgramIcon();
    ASSERT_FALSE(icon.isNull());
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size))) << size;
    }
    // The page in the middle of the picture is opaque; a blank image would not be.
    const QImage image = icon.pixmap(QSize(48, 48)).toImage();
    ASSERT_EQ(image.size(), QSize(48, 48));
    EXPECT_EQ(qAlpha(image.pixel(24, 24)), 255);
}

class ProgramIdentity : public FormTest {
  protected:
    void TearDown() override {
        QApplication::setWindowIcon(QIcon());
        QGuiApplication::setDesktopFileName(QString());
        FormTest::TearDown();
    }
};

TEST_F(ProgramIdentity, theMainWindowAndTheHelpWindowShowTheProgramsIcon) {
    ASSERT_TRUE(form.windowIcon().isNull());  // nothing else gives the window an icon
    applyProgramIdentity(QStringLiteral("HTML_Quorvel"));
    EXPECT_EQ(QGuiApplication::desktopFileName(), QStringLiteral("io.github.quorvel.HTML_Quorvel"));

    help.showTopic(100);
    ASSERT_NE(help.window(), nullptr);
    for (const QWidget* window :
         {static_cast<const QWidget*>(&form), static_cast<const QWidget*>(help.window())}) {
        EXPECT_FALSE(window->windowIcon().pixmap(QSize(32, 32)).isNull())
            << window->windowTitle().toStdString();
    }
}

}  // namespace
}  // namespace quorvel
