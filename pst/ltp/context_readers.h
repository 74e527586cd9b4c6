// The two clients of a heap: the property context ([MS-PST] 2.3.3) and the table context (2.3.4).
#pragma once

#include "pst/ltp/cell_values.h"

namespace velmarq::pst {

// The BTH under hidUserRoot as one row of cells.
Expected<void> readPropertyContext(ParseContext& ctx);
// TCINFO, the row index and the row matrix as rows of cells in table order.
Expected<void> readTableContext(ParseContext& ctx);

}  // namespace velmarq::pst
