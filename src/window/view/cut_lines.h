// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

// The widget lays a line out whole each time it draws it, however little of it shows: measured
// offscreen, 2.8 s for a line of 10 MB, ASCII or Japanese, and six bytes of memory per byte, so a
// line of 100 MB would stop the window for half a minute at every paint. Lines longer than this
// (40 ms a paint) are shown cut, the rest kept aside.
constexpr std::size_t kLongestShownLine = 128 << 10;

// Where a line shown cut ends: a character the user sees, in place of the rest of the line.
constexpr std::string_view kCutMark = "\u2026";

// The rest of each line shown cut, in order, with where in the text shown its mark is.
class CutLines {
  public:
    bool empty() const { return rests_.empty(); }
    // A rest comes in parts, as the pieces of the text came: a giant line's rest in one string
    // would be copied whole each time the string grew.
    void add(std::size_t markAt, std::vector<std::string> rest);
    // What whole() gives is that much longer than the text shown.
    std::size_t restBytes() const;
    // The text shown, with each mark given back the rest it stands for.
    std::string whole(std::string_view shown) const;

  private:
    struct Rest {
        std::size_t markAt;
        std::vector<std::string> parts;
    };
    std::vector<Rest> rests_;
};

// Cuts the lines of a UTF-8 text given piece by piece, a line ending with CR or LF as the widget
// has it, after longest bytes, at the start of a character.
class LineCutter {
  public:
    explicit LineCutter(std::size_t longest = kLongestShownLine) : longest_(longest) {}

    // What the widget is to get of the next piece.
    std::string cut(std::string piece);
    // The lines cut so far, the last too if the text ends in it; the cutter starts again.
    CutLines take();
    // What has been kept of the lines cut so far.
    std::size_t keptBytes() const { return keptBytes_; }

  private:
    // Adds what is shown of a part of a line (no line break in it) to shown, the rest to the
    // line's rest once it is cut.
    void showPart(std::string_view part, std::string& shown);

    std::size_t longest_;
    std::size_t shownBytes_ = 0;  // of the text so far
    std::size_t lineBytes_ = 0;   // of the line not yet ended, as given
    bool cutting_ = false;        // that line is cut: what comes of it goes to rest_
    std::size_t markAt_ = 0;
    std::vector<std::string> rest_;
    std::size_t keptBytes_ = 0;
    CutLines cut_;
};

}  // namespace quorvel
