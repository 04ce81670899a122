// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

namespace quorvel {

// What a screen reader reads of the list's text view: its text, caret, selection and the places
// of its characters, each query answered through the document's character index, so that it
// costs as little at the end of a gigabyte list as at its start. The view itself raises the
// events that go with it (ListEdit).
void installListAccessible();

}  // namespace quorvel
