#include "engine/load/ipm_subtree.h"

#include "pst/core/endian.h"
#include "pst/ltp/node_data.h"
#include "pst/ndb/node_id.h"

namespace velmarq::engine {
namespace {

constexpr std::uint64_t kMessageStoreNid = 0x21;
constexpr std::uint16_t kIpmSubtreeEntryId = 0x35E0;
constexpr std::uint16_t kOutboxEntryId = 0x35E2;
constexpr std::uint16_t kWastebasketEntryId = 0x35E3;
constexpr std::uint16_t kSentMailEntryId = 0x35E4;
// Flags (4 bytes), the store's provider id (16), then the folder's node id (4).
constexpr std::size_t kEntryIdNidOffset = 20;
// A damaged scan can list many copies of the store's node; each costs a decode.
constexpr std::size_t kMaxCopies = 16;

// The folder's node id in the entry id the row holds under `tag`, when it names a folder.
std::optional<std::uint64_t> folderIdIn(const pst::PropertyRow& row, std::uint16_t tag) {
    const pst::PropertyCell* cell = row.find(tag);
    if (!cell || cell->state != pst::ValueState::Present)
        return std::nullopt;
    const auto nid = pst::readLeAt<std::uint32_t>(cell->value, kEntryIdNidOffset);
    if (nid && pst::nidType(*nid) == pst::NidType::NormalFolder)
        return *nid;
    return std::nullopt;
}

}  // namespace

std::vector<std::uint64_t> StoreFolderIds::otherStandard() const {
    std::vector<std::uint64_t> out;
    for (const auto& id : {sentItems, outbox})
        if (id)
            out.push_back(*id);
    return out;
}

StoreFolderIds ReadStoreFolderIds(pst::BlockReader& reader, const pst::PstIndex& index,
                                  pst::ScanProcedure procedure) {
    StoreFolderIds ids;
    std::size_t tried = 0;
    for (pst::NodeIndex copy : index.nodes().recordsOf(kMessageStoreNid)) {
        if (++tried > kMaxCopies ||
            (ids.ipmSubtree && ids.wastebasket && ids.sentItems && ids.outbox))
            break;
        const pst::NodeRecord& record = index.nodes()[copy];
        if (record.dataBlock == pst::kNoBlock)
            continue;
        // The entry ids live in the node's heap: no sub-node is needed.
        const pst::SubnodeList none;
        const pst::DecodeOptions options;
        auto props = procedure == pst::ScanProcedure::Normal
                         ? pst::ReadNodeData(reader, record.dataBlock, none, options)
                         : pst::ReadHeapOnNode(reader, record.dataBlock, none, options);
        if (!props || props->rows.empty())
            continue;
        const pst::PropertyRow& row = props->rows.front();
        if (!ids.ipmSubtree)
            ids.ipmSubtree = folderIdIn(row, kIpmSubtreeEntryId);
        if (!ids.wastebasket)
            ids.wastebasket = folderIdIn(row, kWastebasketEntryId);
        if (!ids.sentItems)
            ids.sentItems = folderIdIn(row, kSentMailEntryId);
        if (!ids.outbox)
            ids.outbox = folderIdIn(row, kOutboxEntryId);
    }
    return ids;
}

std::optional<std::uint64_t> ReadIpmSubtreeId(pst::BlockReader& reader, const pst::PstIndex& index,
                                              pst::ScanProcedure procedure) {
    return ReadStoreFolderIds(reader, index, procedure).ipmSubtree;
}

}  // namespace velmarq::engine
