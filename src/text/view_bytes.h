// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

// A view's whole text as bytes: either the view's own buffer, shared, or a copy the view had to
// make (in another encoding, say). A shared text is valid until the view changes.
class ViewBytes {
  public:
    static ViewBytes shared(std::string_view bytes) { return ViewBytes(bytes, std::nullopt); }
    static ViewBytes owned(std::string bytes) { return ViewBytes({}, std::move(bytes)); }

    std::string_view get() const { return owned_ ? std::string_view(*owned_) : shared_; }

  private:
    ViewBytes(std::string_view shared, std::optional<std::string> owned)
        : shared_(shared), owned_(std::move(owned)) {}

    std::string_view shared_;
    std::optional<std::string> owned_;
};

}  // namespace quorvel
