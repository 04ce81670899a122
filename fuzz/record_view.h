// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "extract_view.h"

namespace quorvel::fuzzing {

// A view that keeps each appended line on its own, so that two scans can be compared record by
// record. Nothing the scanner does not call is needed here.
class RecordView : public ExtractView {
  public:
    void clearView() override { records.clear(); }
    void appendLine(std::string_view line) override { records.emplace_back(line); }
    std::string viewText() const override {
        std::string text;
        for (const std::string& record : records) {
            text.append(record).append("\r\n");
        }
        return text;
    }
    void setViewText(std::string) override {}
    void setViewText(std::string, ByteEncoding) override {}
    ViewBytes viewBytes() override { return ViewBytes::owned(viewText()); }
    void saveViewText(const std::string&) override {}
    void setStatusText(std::string_view text) override {
        status = text;
        ++statusUpdates;
    }
    bool sortChecked() const override { return false; }
    void focusView() override {}

    std::vector<std::string> records;
    std::string status;
    long long statusUpdates = 0;
};

}  // namespace quorvel::fuzzing
