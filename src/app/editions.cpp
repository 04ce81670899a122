// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "editions.h"

namespace quorvel {

const Edition kFullEdition{
    QStringLiteral(" HTML Quorvel"),
    /*centred=*/true,
    /*designedPosition=*/QPoint(),
    /*keyPreview=*/true,
    /*hasHelp=*/true,
    kFullExtractEdition,
};

const Edition kLeanEdition{
    QStringLiteral(" Quorvel"),
    /*centred=*/false,
    /*designedPosition=*/QPoint(245, 154),
    /*keyPreview=*/false,
    /*hasHelp=*/false,
    kLeanExtractEdition,
};

}  // namespace quorvel
