# SPDX-FileCopyrightText: 2026 The Quorvel developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a fresh prefix and checks that both programs and the help book are
# where the full edition looks for them, that the desktop files are where desktops look, and that
# the batch harvester, its man page, its bash completion and its recipes for many machines are
# where they are looked for.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
foreach(expected bin/HTML_Quorvel bin/QuorvelProject1 bin/quorvel-harvest
        share/bash-completion/completions/quorvel-harvest
        share/doc/quorvel/examples/slurm/harvest-array.sbatch
        share/doc/quorvel/examples/slurm/join-parts.sh
        share/doc/quorvel/examples/slurm/submit-harvest.sh
        share/doc/quorvel/examples/parallel/harvest-parallel.sh share/quorvel/help/100.html
        share/quorvel/help/200.html share/quorvel/help/300.html share/quorvel/help/400.html
        share/quorvel/help/500.html share/quorvel/help/600.html share/quorvel/help/9999.html)
    if(NOT EXISTS ${PREFIX}/${expected})
        message(FATAL_ERROR "not installed: ${expected}")
    endif()
endforeach()
# The desktop files, named by each program's application id.
foreach(program HTML_Quorvel QuorvelProject1)
    set(id io.github.quorvel.${program})
    set(expected share/applications/${id}.desktop share/metainfo/${id}.metainfo.xml
        share/icons/hicolor/scalable/apps/${id}.svg)
    foreach(size 16 24 32 48 64 128 256)
        list(APPEND expected share/icons/hicolor/${size}x${size}/apps/${id}.png)
    endforeach()
    foreach(file ${expected})
        if(NOT EXISTS ${PREFIX}/${file})
            message(FATAL_ERROR "not installed: ${file}")
        endif()
    endforeach()
endforeach()
# The man pages, one per program (the batch harvester has no desktop files), and the notice.
foreach(program HTML_Quorvel QuorvelProject1 quorvel-harvest)
    if(NOT EXISTS ${PREFIX}/share/man/man1/${program}.1.gz)
        message(FATAL_ERROR "not installed: share/man/man1/${program}.1.gz")
    endif()
    file(READ ${PREFIX}/share/man/man1/${program}.1.gz magic LIMIT 2 HEX)
    if(NOT magic STREQUAL "1f8b")
        message(FATAL_ERROR "the man page of ${program} is not gzip-compressed")
    endif()
endforeach()
if(NOT EXISTS ${PREFIX}/share/doc/quorvel/copyright)
    message(FATAL_ERROR "not installed: share/doc/quorvel/copyright")
endif()
file(READ ${PREFIX}/share/quorvel/help/9999.html about)
if(NOT about MATCHES "Version ${VERSION}")
    message(FATAL_ERROR "the About topic does not give version ${VERSION}")
endif()
if(NOT about MATCHES "GPL-3.0-or-later" OR about MATCHES "All rights reserved")
    message(FATAL_ERROR "the About topic does not give the licence")
endif()
