#include "engine/ipm_subtree.h"

#include "pst/core/endian.h"
#include "pst/ltp/node_data.h"
#include "pst/ndb/node_id.h"

namespace velmarq::engine {
namespace {

constexpr std::uint64_t kMessageStoreNid = 0x21;
constexpr std::uint16_t kIpmSubtreeEntryId = 0x35E0;
// Flags (4 bytes), the store's provider id (16), then the folder's node id (4).
constexpr std::size_t kEntryIdNidOffset = 20;
// A damaged scan can list many copies of the store's node; each costs a decode.
constexpr std::size_t kMaxCopies = 16;

}  // namespace

std::optional<std::uint64_t> ReadIpmSubtreeId(pst::BlockReader& reader, const pst::PstIndex& index,
                                              pst::ScanProcedure procedure) {
    std::size_t tried = 0;
    for (pst::NodeIndex copy : index.nodes().recordsOf(kMessageStoreNid)) {
        if (++tried > kMaxCopies)
            break;
        const pst::NodeRecord& record = index.nodes()[copy];
        if (record.dataBlock == pst::kNoBlock)
            continue;
        // The entry id lives in the node's heap: no sub-node is needed.
        const pst::SubnodeList none;
        const pst::DecodeOptions options;
        auto props = procedure == pst::ScanProcedure::Normal
                         ? pst::ReadNodeData(reader, record.dataBlock, none, options)
                         : pst::ReadHeapOnNode(reader, record.dataBlock, none, options);
        if (!props || props->rows.empty())
            continue;
        const pst::PropertyCell* cell = props->rows.front().find(kIpmSubtreeEntryId);
        if (!cell || cell->state != pst::ValueState::Present)
            continue;
        const auto nid = pst::readLeAt<std::uint32_t>(cell->value, kEntryIdNidOffset);
        if (nid && pst::nidType(*nid) == pst::NidType::NormalFolder)
            return *nid;
    }
    return std::nullopt;
}

}  // namespace velmarq::engine
