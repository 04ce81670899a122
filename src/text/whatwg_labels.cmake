# SPDX-FileCopyrightText: 2026 The Quorvel developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Writes the Encoding Standard's label table (whatwg-encodings.json) as C++ rows
# {"label", "Name"}, one per label, for page_encoding.cpp to include. Included by CMakeLists.txt
# with WHATWG_JSON and WHATWG_INC set.
file(READ ${WHATWG_JSON} json)
set(rows "// Made from whatwg-encodings.json by whatwg_labels.cmake; not to be edited.\n")
string(JSON headings LENGTH "${json}")
math(EXPR last_heading "${headings} - 1")
foreach(h RANGE ${last_heading})
    string(JSON encodings LENGTH "${json}" ${h} encodings)
    math(EXPR last_encoding "${encodings} - 1")
    foreach(e RANGE ${last_encoding})
        string(JSON name GET "${json}" ${h} encodings ${e} name)
        string(JSON labels LENGTH "${json}" ${h} encodings ${e} labels)
        math(EXPR last_label "${labels} - 1")
        foreach(l RANGE ${last_label})
            string(JSON label GET "${json}" ${h} encodings ${e} labels ${l})
            string(APPEND rows "{\"${label}\", \"${name}\"},\n")
        endforeach()
    endforeach()
endforeach()
file(WRITE ${WHATWG_INC}.new "${rows}")
# Rewritten only when changed, so that nothing is rebuilt for nothing.
file(COPY_FILE ${WHATWG_INC}.new ${WHATWG_INC} ONLY_IF_DIFFERENT)
file(REMOVE ${WHATWG_INC}.new)
