// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QPoint>
#include <QString>

#include "extract_edition.h"

namespace quorvel {

// What sets one program apart from the other; the table of both lives with the programs.
struct Edition {
    QString caption;  // the window's caption
    bool centred;     // centred on the desktop, or at designedPosition
    QPoint designedPosition;
    bool keyPreview;         // the form sees key presses before the focused control
    bool hasHelp;            // help book, F1 and the "?" menu's actions
    ExtractEdition extract;  // separator, and the "Options" menu with its sort step
};

}  // namespace quorvel
