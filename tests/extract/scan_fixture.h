// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <gtest/gtest.h>

#include <string>

#include "headless_view.h"
#include "temp_dir.h"

namespace quorvel::testing {

// A fresh current directory (where the working file goes) and a headless view whose status line
// already shows something, so that a command that leaves it alone can be told apart.
class CommandTest : public ::testing::Test {
  protected:
    CommandTest() : inFolder_(dir.path()) { view.status = "earlier status"; }

    std::string page(std::string_view html) const {
        const std::string path = dir.file("page.html");
        writeBytes(path, html);
        return path;
    }

    TempDir dir;
    HeadlessView view;

  private:
    CurrentDirectory inFolder_;
};

}  // namespace quorvel::testing
