// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Big5 and Shift_JIS as browsers read them: tables made from the Encoding Standard's own
// indexes, once, the first time each is asked for. ICU's nearest converters differ from them:
// Big5-HKSCS decodes 125 of the standard's pairs to nothing (33 control pictures from A3C0, 92
// ideographs), 36 to private-use characters where the index has real ones, and the user-defined
// rows 81 to 84, which the standard leaves undecoded, to private-use ones; windows-31j swaps the
// controls 1A, 1C and 7F, as IBM's code pages do, and has no character for the byte 0x80.
//
// A sequence is exact where the standard's encoder gives its character those bytes back. Where
// that encoder has no bytes for a character the index decodes (Big5's HKSCS rows below A1, which
// it leaves out; Shift_JIS's user-defined rows F0 to F9), the first sequence that decodes to it
// stands in, so that pages of them still come back byte for byte, as they did through ICU.

#include <string_view>

namespace quorvel {

class ByteTable;

// The table of an encoding read from the standard's index; none for the others.
const ByteTable* indexTable(std::string_view encoding);

}  // namespace quorvel
