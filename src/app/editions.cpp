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
