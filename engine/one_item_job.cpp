/*
 * Resolves a handle to its node before decoding, so a stale handle never reaches the decoder and
 * is told apart from a node that does not decode.
 */
#include "engine/one_item_job.h"

namespace velmarq::engine {

OneItemDecode DecodeOneItem(const pst::PstIndex& index, const ItemHandle& handle,
                            NodeDecoding& decoder) {
    const pst::NodeRecord* node = ResolveItemHandle(index, handle);
    if (!node)
        return {std::nullopt, OneItemOutcome::StaleHandle};
    std::optional<pst::DecodedItem> item = decoder.decode(*node);
    if (!item)
        return {std::nullopt, OneItemOutcome::NotDecoded};
    return {std::move(item), OneItemOutcome::Shown};
}

}  // namespace velmarq::engine
