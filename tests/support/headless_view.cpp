// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "headless_view.h"

#include "file_io.h"

namespace quorvel::testing {

void HeadlessView::saveViewText(const std::string& fileName) {
    writeFileReplacing(fileName, text_.view());
}

}  // namespace quorvel::testing
