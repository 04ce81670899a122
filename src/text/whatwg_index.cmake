# SPDX-FileCopyrightText: 2026 The Quorvel developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Writes a single-byte index of the Encoding Standard (whatwg-index-*.txt: pointer, code point)
# as the 128 code points of bytes 0x80 to 0xFF, 0 where a byte has none, for single_byte_table.cpp
# to include. Included by CMakeLists.txt with WHATWG_INDEX and WHATWG_INDEX_INC set.
file(STRINGS ${WHATWG_INDEX} lines REGEX "^ *[0-9]+\t0x[0-9A-F]+")
set(points)
foreach(pointer RANGE 127)
    set(point_${pointer} 0)
endforeach()
foreach(line ${lines})
    string(REGEX MATCH "^ *([0-9]+)\t(0x[0-9A-F]+)" matched "${line}")
    set(point_${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
endforeach()
set(rows "// Made from ${WHATWG_INDEX_NAME} by whatwg_index.cmake; not to be edited.\n")
foreach(pointer RANGE 127)
    string(APPEND rows "${point_${pointer}},\n")
endforeach()
file(WRITE ${WHATWG_INDEX_INC}.new "${rows}")
file(COPY_FILE ${WHATWG_INDEX_INC}.new ${WHATWG_INDEX_INC} ONLY_IF_DIFFERENT)
file(REMOVE ${WHATWG_INDEX_INC}.new)
