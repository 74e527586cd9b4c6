/*
 * Finds the node a handle names, decodes it and reports how that went. OneItemSource supplies the
 * decoder for it, so open must have succeeded once before decoder() is called.
 */
#include "engine/core/one_item_decode.h"

#include "engine/core/node_copies.h"

namespace velmarq::engine {

OneItem DecodeOneItem(const pst::PstIndex& index, NodeDecoding& decoder, const ItemHandle& handle) {
    const pst::NodeRecord* node = ResolveItemHandle(index, handle);
    if (!node)
        return {OneItemOutcome::StaleHandle, std::nullopt};
    // handle.node is used as an index into the tree, so the handle has to resolve first.
    std::optional<pst::DecodedItem> item = DecodeNodeCopies(index.nodes(), handle.node, decoder);
    if (!item)
        return {OneItemOutcome::NotDecoded, std::nullopt};
    return {OneItemOutcome::Decoded, std::move(item)};
}

bool OneItemSource::open(const std::string& path,
                         const std::optional<platform::SourceIdentity>& scanned,
                         const pst::PstIndex& index, pst::ScanProcedure procedure,
                         const pst::CodePageConverter* converter) {
    if (!file_->open(path, scanned))
        return false;
    reader_.emplace(*file_, index);
    settings_ = DecodeSettingsFor(index, procedure, converter, /*skipAttachmentData=*/false);
    // Comes last because the decoder keeps references to the reader and to settings_. For the same
    // reason this object must not be moved once it is open.
    decoder_.emplace(*reader_, settings_);
    return true;
}

}  // namespace velmarq::engine
