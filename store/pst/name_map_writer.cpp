#include "store/pst/name_map_writer.h"

#include <map>

#include "pst/ltp/name_to_id_map.h"
#include "pst/ndb/crc.h"
#include "store/model/guid.h"
#include "store/model/utf.h"

namespace velmarq::store {

namespace {

constexpr std::uint16_t kBucketCountId = 0x0001;  // PidTagNameidBucketCount
constexpr std::uint16_t kGuidStreamId = 0x0002;   // PidTagNameidStreamGuid
constexpr std::uint16_t kFirstBucketId = 0x1000;
constexpr std::uint16_t kBinary = 0x0102;
constexpr std::uint16_t kLong = 0x0003;

void appendLe32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

}  // namespace

NameMapStreams buildNameMapStreams(const NameRegistry& names, std::uint32_t bucketCount) {
    NameMapStreams out;
    // GUIDs 1 and 2 are implied; every other set is listed once, in the order first used.
    std::map<Guid, std::uint16_t> guidIndex{{PS_MAPI, 1}, {PS_PUBLIC_STRINGS, 2}};
    std::vector<pst::NamedPropToWrite> entries;
    std::vector<std::uint32_t> hashKeys;  // dwPropertyID of each entry's bucket record
    for (const NamedPropKey& key : names.keys()) {
        auto [it, added] =
            guidIndex.emplace(key.set, static_cast<std::uint16_t>(guidIndex.size() + 1));
        if (added) {
            const auto bytes = key.set.bytes();
            out.guids.insert(out.guids.end(), bytes.begin(), bytes.end());
        }
        pst::NamedPropToWrite e;
        e.wGuid = it->second;
        if (const auto* lid = std::get_if<std::uint32_t>(&key.name)) {
            e.kind = pst::NamedKind::Numeric;
            e.lid = *lid;
            hashKeys.push_back(*lid);
        } else {
            e.kind = pst::NamedKind::String;
            utf::appendUtf16Le(e.utf16Name, std::get<std::string>(key.name));
            hashKeys.push_back(pst::ComputePstCrc(e.utf16Name));
        }
        entries.push_back(std::move(e));
    }
    pst::NameToIdStreams streams = pst::encodeNameToIdStreams(entries);

    // Each record again in its hash bucket, with the name's hash in place of its offset.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::uint32_t guidWord = std::uint32_t{entries[i].wGuid} << 1 |
                                       (entries[i].kind == pst::NamedKind::String ? 1u : 0u);
        auto& bucket = out.buckets[(hashKeys[i] ^ guidWord) % bucketCount];
        appendLe32(bucket, hashKeys[i]);
        bucket.insert(bucket.end(),
                      streams.entries.begin() + static_cast<std::ptrdiff_t>(8 * i + 4),
                      streams.entries.begin() + static_cast<std::ptrdiff_t>(8 * i + 8));
    }
    out.entries = std::move(streams.entries);
    out.strings = std::move(streams.strings);
    return out;
}

pst::SlEntry writeNameToIdMap(NdbWriter& ndb, NidAllocator& nids, const NameRegistry& names) {
    NameMapStreams streams = buildNameMapStreams(names, kNameMapBuckets);
    std::vector<ContextProperty> props;
    std::vector<std::uint8_t> count;
    appendLe32(count, kNameMapBuckets);
    props.push_back({kBucketCountId, kLong, count});
    props.push_back({kGuidStreamId, kBinary, streams.guids});
    props.push_back({pst::kEntryStreamId, kBinary, streams.entries});
    props.push_back({pst::kStringStreamId, kBinary, streams.strings});
    for (auto& [index, bytes] : streams.buckets)
        props.push_back({static_cast<std::uint16_t>(kFirstBucketId + index), kBinary, bytes});

    NodeBuilder node(ndb, nids);
    const std::uint64_t bidData = writePropertyContext(node, props);
    return {kNameToIdMapNid, bidData, node.finishSubnodes()};
}

}  // namespace velmarq::store
