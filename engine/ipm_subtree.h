// The folder a source file's message store names as the root of its mail folders, whatever that
// folder is called in the Outlook version and language that made the file.
#pragma once

#include <cstdint>
#include <optional>

#include "pst/index/pst_index.h"
#include "pst/ltp/name_to_id_map.h"
#include "pst/ndb/block_reader.h"

namespace velmarq::engine {

// The node id in the message store's PR_IPM_SUBTREE_ENTRYID, from the first copy of the store's
// node that gives one; nothing when no copy can be read or the value is not a folder's entry id.
std::optional<std::uint64_t> ReadIpmSubtreeId(pst::BlockReader& reader, const pst::PstIndex& index,
                                              pst::ScanProcedure procedure);

}  // namespace velmarq::engine
