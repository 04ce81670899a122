# SPDX-FileCopyrightText: 2026 The Quorvel developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Writes an index of the Encoding Standard (whatwg-index-*.txt: pointer, code point) as rows of
# {pointer, code point} (a WhatwgIndexRow each), in the index's order, for index_tables.cpp and
# gb18030_table.cpp to include. Included by CMakeLists.txt once an index, with WHATWG_INDEX and WHATWG_INDEX_INC set.
file(READ ${WHATWG_INDEX} text)
# Each row's pointer and code point, its character and name left out; then the comments, whose
# lines have no tab.
string(REGEX REPLACE " *([0-9]+)\t(0x[0-9A-F]+)[^\n]*" "{\\1, \\2}," text "${text}")
string(REGEX REPLACE "#[^\n]*\n" "" text "${text}")
get_filename_component(name ${WHATWG_INDEX} NAME)
file(WRITE ${WHATWG_INDEX_INC}.new
     "// Made from ${name} by whatwg_index_rows.cmake; not to be edited.\n${text}")
file(COPY_FILE ${WHATWG_INDEX_INC}.new ${WHATWG_INDEX_INC} ONLY_IF_DIFFERENT)
file(REMOVE ${WHATWG_INDEX_INC}.new)
