#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "extract_view.h"

namespace quorvel::testing {

// The window's view, status line and sort option without a window: the text is kept as bytes.
class HeadlessView : public ExtractView {
public:
    void clearView() override { text.clear(); }
    void appendLine(std::string_view line) override {
        text.append(line);
        text.append("\r\n");
    }
    std::string viewText() const override { return text; }
    void setViewText(std::string newText) override { text = std::move(newText); }
    void saveViewText(const std::string& fileName) override;
    void setStatusText(std::string_view newStatus) override {
        status = newStatus;
        ++statusUpdates;
    }
    bool sortChecked() const override { return sortOn; }
    void focusView() override { ++focusRequests; }

    std::string text;
    std::string status;
    long long statusUpdates = 0;
    bool sortOn = false;
    int focusRequests = 0;
};

}  // namespace quorvel::testing
