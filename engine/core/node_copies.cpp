/*
 * Scores each decode of a node by what it lacks and keeps the lowest score. The node's own copy is
 * tried first, and the others only while the best score is above 0.
 */
#include "engine/core/node_copies.h"

#include <limits>
#include <utility>

namespace velmarq::engine {

unsigned DecodeShortfall(const std::optional<pst::DecodedItem>& item) {
    // The highest value, so that a decoded item, however incomplete, replaces a failed decode.
    if (!item)
        return std::numeric_limits<unsigned>::max();
    const pst::ItemDecodeNotes& notes = item->notes;
    // Each flag counts one and each lost object one: a partial item with two unreadable
    // attachments scores 3.
    return unsigned{notes.partial} + unsigned{notes.propertiesIncomplete} +
           unsigned{notes.recipientTableUnreadable} + unsigned{notes.attachmentTableUnreadable} +
           notes.unreadableAttachmentObjects + notes.embeddedNotDecoded;
}

std::optional<pst::DecodedItem> DecodeNodeCopies(const pst::NodeTree& tree, pst::NodeIndex i,
                                                 NodeDecoding& decoder) {
    const pst::NodeRecord& node = tree[i];
    std::optional<pst::DecodedItem> best = decoder.decode(node);
    unsigned bestShortfall = DecodeShortfall(best);
    for (const pst::NodeCopy& copy : tree.otherCopies(i)) {
        if (bestShortfall == 0)
            break;
        // Only the two block references are swapped; the rest of the record stays that of the
        // chosen copy.
        pst::NodeRecord lent = node;
        lent.dataBlock = copy.dataBlock;
        lent.subnodeBlock = copy.subnodeBlock;
        std::optional<pst::DecodedItem> item = decoder.decode(lent);
        // Scores of 3, 1 and 1 keep the second decode. When every copy fails, nothing is lower
        // than the first score and the result stays empty.
        if (const unsigned shortfall = DecodeShortfall(item); shortfall < bestShortfall) {
            best = std::move(item);
            bestShortfall = shortfall;
        }
    }
    return best;
}

}  // namespace velmarq::engine
