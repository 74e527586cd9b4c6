// The name-to-id map node (0x61, [MS-PST] 2.4.7): the GUID, entry and string streams and the hash
// buckets, written from the store's registry when the store is finished.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "store/model/named_prop.h"
#include "store/pst/node_builder.h"

namespace velmarq::store {

inline constexpr std::uint32_t kNameMapBuckets = 251;

// The streams of a name-to-id map, which a PST's node and an MSG file's `__nameid_version1.0`
// storage share: the GUID, entry and string streams, and each record again in its hash bucket
// (by bucket number, only the buckets that hold records).
struct NameMapStreams {
    std::vector<std::uint8_t> guids;
    std::vector<std::uint8_t> entries;
    std::vector<std::uint8_t> strings;
    std::map<std::uint32_t, std::vector<std::uint8_t>> buckets;
};

NameMapStreams buildNameMapStreams(const NameRegistry& names, std::uint32_t bucketCount);

// The node's data and sub-nodes (large streams go into sub-nodes).
pst::SlEntry writeNameToIdMap(NdbWriter& ndb, NidAllocator& nids, const NameRegistry& names);

}  // namespace velmarq::store
