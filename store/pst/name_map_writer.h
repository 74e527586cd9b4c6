// The name-to-id map node (0x61, [MS-PST] 2.4.7): the GUID, entry and string streams and the hash
// buckets, written from the store's registry when the store is finished.
#pragma once

#include <cstdint>

#include "store/model/named_prop.h"
#include "store/pst/node_builder.h"

namespace velmarq::store {

inline constexpr std::uint32_t kNameMapBuckets = 251;

// The node's data and sub-nodes (large streams go into sub-nodes).
pst::SlEntry writeNameToIdMap(NdbWriter& ndb, NidAllocator& nids, const NameRegistry& names);

}  // namespace velmarq::store
