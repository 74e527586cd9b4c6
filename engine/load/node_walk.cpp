#include "engine/load/node_walk.h"

#include "engine/core/node_copies.h"
#include "engine/load/content_rules.h"

namespace velmarq::engine {
namespace {

using pst::kNoNode;
using pst::NodeIndex;

// Node ids between these bounds, with a parent id, may have a better copy among their siblings.
constexpr std::uint64_t kRetryAbove = 0x8000;
constexpr std::uint64_t kRetryBelow = 0x200024;

}  // namespace

std::optional<pst::DecodedItem> NodeWalk::decode(NodeIndex cursor) {
    const pst::NodeRecord& node = tree_[cursor];
    std::optional<pst::DecodedItem> item = DecodeNodeCopies(tree_, cursor, decoder_);
    const bool mayRetry = node.nid > kRetryAbove && node.nid < kRetryBelow && node.nidParent != 0;
    if (!mayRetry || (item && (item->pStoreFolder || HasContentForRetry(*item))))
        return item;
    // Only a sibling copy that is a named folder replaces this one. The copy is decoded from a
    // record that borrows the sibling's data block: the index itself is never changed, as other
    // jobs may read it at the same time.
    for (NodeIndex s = node.pNext; s != kNoNode && tree_[s].nid == node.nid; s = tree_[s].pNext) {
        if (tree_[s].dataBlock == pst::kNoBlock)
            continue;
        pst::NodeRecord lent = node;
        lent.dataBlock = tree_[s].dataBlock;
        std::optional<pst::DecodedItem> copy = decoder_.decode(lent);
        if (copy && copy->pStoreFolder && copy->pszDisplayName)
            return copy;
    }
    // Nothing better: the first copy stays, so that an item without a body is not lost.
    return item;
}

NodeIndex NodeWalk::next(NodeIndex cursor, bool* climbed) const {
    const pst::NodeRecord& node = tree_[cursor];
    if (climbed)
        *climbed = false;
    if (node.cChildren > 0 && node.pFirstChild != kNoNode)
        return node.pFirstChild;
    NodeIndex at = cursor;
    while (tree_[at].pNext == kNoNode && tree_[at].pParent != kNoNode) {
        at = tree_[at].pParent;
        if (climbed)
            *climbed = true;
    }
    return tree_[at].pNext;
}

std::uint64_t NodeWalk::parentRecordId(NodeIndex cursor) const {
    const pst::NodeRecord& node = tree_[cursor];
    return node.pParent == kNoNode ? 0 : tree_[node.pParent].nid;
}

}  // namespace velmarq::engine
