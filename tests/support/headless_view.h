// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "byte_buffer.h"
#include "extract_view.h"

namespace quorvel::testing {

// The window's view, status line and sort option without a window: the text is kept as bytes.
class HeadlessView : public ExtractView {
  public:
    void clearView() override {
        text_.clear();
        givenEncoding.reset();
    }
    void appendLine(std::string_view line) override {
        text_.append(line);
        text_.append("\r\n");
    }
    std::string viewText() const override { return std::string(text_.view()); }
    void setViewText(std::string newText) override {
        text_.clear();
        text_.append(newText);
        givenEncoding.reset();
    }
    ViewBytes viewBytes() override { return ViewBytes::shared(text_.view()); }
    // The bytes go into the room the old text had, so a set needs no more memory than the
    // caller's string.
    void setViewText(std::string newText, ByteEncoding encoding) override {
        setViewText(std::move(newText));
        givenEncoding = encoding;
    }
    void saveViewText(const std::string& fileName) override;
    void setStatusText(std::string_view newStatus) override {
        status = newStatus;
        ++statusUpdates;
    }
    bool sortChecked() const override { return sortOn; }
    void focusView() override { ++focusRequests; }

    std::string_view text() const { return text_.view(); }
    // The encoding the text was last set with, if it came with one.
    std::optional<ByteEncoding> givenEncoding;

    std::string status;
    long long statusUpdates = 0;
    bool sortOn = false;
    int focusRequests = 0;

  private:
    ByteBuffer text_;
};

}  // namespace quorvel::testing
