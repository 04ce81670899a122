# SPDX-FileCopyrightText: 2026 The Quorvel developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a fresh prefix and checks that both programs and the help book are
# where the full edition looks for them.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
foreach(expected bin/HTML_Quorvel bin/QuorvelProject1 share/quorvel/help/100.html
        share/quorvel/help/200.html share/quorvel/help/300.html share/quorvel/help/400.html
        share/quorvel/help/500.html share/quorvel/help/600.html share/quorvel/help/9999.html)
    if(NOT EXISTS ${PREFIX}/${expected})
        message(FATAL_ERROR "not installed: ${expected}")
    endif()
endforeach()
file(READ ${PREFIX}/share/quorvel/help/9999.html about)
if(NOT about MATCHES "Version ${VERSION}")
    message(FATAL_ERROR "the About topic does not give version ${VERSION}")
endif()
