#include "engine/node_decoding.h"

namespace velmarq::engine {

std::optional<pst::DecodedItem> IndexNodeDecoding::decode(const pst::NodeRecord& node) {
    auto item = pst::DecodeTreeNode(reader_, node, settings_);
    if (!item)
        return std::nullopt;
    return std::move(*item);
}

}  // namespace velmarq::engine
