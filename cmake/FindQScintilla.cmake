# SPDX-FileCopyrightText: 2026 The Quorvel developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Finds QScintilla for Qt 6, which ships no CMake package on Debian, and defines the imported
# target QScintilla::QScintilla. Needs Qt6::Widgets (find Qt 6 first).
#   QScintilla_FOUND, QScintilla_VERSION, QScintilla_INCLUDE_DIR, QScintilla_LIBRARY

# Debian keeps the Qt 6 headers in the multiarch folder of the target the compiler builds for.
find_path(QScintilla_INCLUDE_DIR Qsci/qsciscintilla.h
          PATH_SUFFIXES qt6 ${CMAKE_LIBRARY_ARCHITECTURE}/qt6)
find_library(QScintilla_LIBRARY NAMES qscintilla2_qt6)
mark_as_advanced(QScintilla_INCLUDE_DIR QScintilla_LIBRARY)

if(QScintilla_INCLUDE_DIR AND EXISTS ${QScintilla_INCLUDE_DIR}/Qsci/qsciglobal.h)
    file(STRINGS ${QScintilla_INCLUDE_DIR}/Qsci/qsciglobal.h _qscintilla_version_line
         REGEX "^#define[ \t]+QSCINTILLA_VERSION_STR[ \t]+\"[^\"]*\"")
    string(REGEX REPLACE ".*\"([^\"]*)\".*" "\\1" QScintilla_VERSION "${_qscintilla_version_line}")
    unset(_qscintilla_version_line)
endif()

# The library's headers include Qt's: without Qt6::Widgets there is nothing to link it with.
if(TARGET Qt6::Widgets)
    set(QScintilla_QT_WIDGETS Qt6::Widgets)
else()
    set(QScintilla_QT_WIDGETS QScintilla_QT_WIDGETS-NOTFOUND)
endif()

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(QScintilla
    REQUIRED_VARS QScintilla_LIBRARY QScintilla_INCLUDE_DIR QScintilla_QT_WIDGETS
    VERSION_VAR QScintilla_VERSION)

if(QScintilla_FOUND AND NOT TARGET QScintilla::QScintilla)
    add_library(QScintilla::QScintilla UNKNOWN IMPORTED)
    set_target_properties(QScintilla::QScintilla PROPERTIES
        IMPORTED_LOCATION ${QScintilla_LIBRARY}
        INTERFACE_INCLUDE_DIRECTORIES ${QScintilla_INCLUDE_DIR}
        INTERFACE_LINK_LIBRARIES Qt6::Widgets)
endif()
