// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "extract_view.h"

namespace quorvel {

// What the scan and the sort write for one page of a batch: its list, each line followed by CR
// LF, as the window's view holds it and urlsave.txt is written from it. No status, no window.
class RecordListView final : public ExtractView {
  public:
    explicit RecordListView(bool sort) : sort_(sort) {}

    void clearView() override { text_.clear(); }
    void appendLine(std::string_view line) override { text_.append(line).append("\r\n"); }
    std::string viewText() const override { return text_; }
    void setViewText(std::string text) override { text_ = std::move(text); }
    ViewBytes viewBytes() override { return ViewBytes::shared(text_); }
    void setViewText(std::string text, ByteEncoding /*encoding*/) override {
        text_ = std::move(text);
    }
    void saveViewText(const std::string& /*fileName*/) override {
        throw std::logic_error("a batch's list is not saved to a working file");
    }
    void setStatusText(std::string_view /*text*/) override {}
    bool sortChecked() const override { return sort_; }
    void focusView() override {}

    std::string& text() { return text_; }

  private:
    bool sort_;
    std::string text_;
};

}  // namespace quorvel
