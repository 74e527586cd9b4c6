// The columns of the tables a store keeps ([MS-PST] 2.4.4.4.1, 2.4.4.5.1, 2.4.4.6.1, 2.4.5.3.1,
// 2.4.6.1.1): one table per kind, used for the templates and for every table of that kind.
// PidTagLtpRowId and PidTagLtpRowVer are added by the table encoder.
#pragma once

#include <span>

#include "pst/ltp/context_writer.h"

namespace velmarq::store {

enum class TableKind : std::uint8_t {
    Hierarchy,
    Contents,
    AssocContents,
    SearchContents,
    Recipients,
    Attachments,
};

std::span<const pst::ColumnToWrite> tableColumns(TableKind kind);

}  // namespace velmarq::store
