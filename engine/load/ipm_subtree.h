// The folders a source file's message store names: the root of its mail folders and its
// deleted-items folder, whatever those are called in the Outlook version and language that made
// the file.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "pst/index/pst_index.h"
#include "pst/ltp/name_to_id_map.h"
#include "pst/ndb/block_reader.h"

namespace velmarq::engine {

struct StoreFolderIds {
    std::optional<std::uint64_t> ipmSubtree;   // PR_IPM_SUBTREE_ENTRYID
    std::optional<std::uint64_t> wastebasket;  // PR_IPM_WASTEBASKET_ENTRYID
    std::optional<std::uint64_t> sentItems;    // PR_IPM_SENTMAIL_ENTRYID
    std::optional<std::uint64_t> outbox;       // PR_IPM_OUTBOX_ENTRYID

    // The sent-items and outbox folders, those named.
    std::vector<std::uint64_t> otherStandard() const;
};

// The node ids in the message store's entry ids, each from the first copy of the store's node
// that gives it; nothing for one that no copy gives or that is not a folder's entry id.
StoreFolderIds ReadStoreFolderIds(pst::BlockReader& reader, const pst::PstIndex& index,
                                  pst::ScanProcedure procedure);

// The IPM subtree of ReadStoreFolderIds.
std::optional<std::uint64_t> ReadIpmSubtreeId(pst::BlockReader& reader, const pst::PstIndex& index,
                                              pst::ScanProcedure procedure);

}  // namespace velmarq::engine
