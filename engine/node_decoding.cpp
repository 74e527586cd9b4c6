/*
 * Connects the engine to the item decoder: it builds the decode settings from the index layout and
 * scan procedure, and decodes single nodes with them.
 */
#include "engine/node_decoding.h"

namespace velmarq::engine {

pst::ItemDecodeSettings DecodeSettingsFor(const pst::PstIndex& index, pst::ScanProcedure procedure,
                                          const pst::CodePageConverter* converter,
                                          bool skipAttachmentData) {
    pst::ItemDecodeSettings settings;
    settings.profile = pst::DecodeProfile::of(index.layout(), procedure);
    settings.options.skipAttachmentData = skipAttachmentData;
    settings.converter = converter;
    return settings;
}

std::optional<pst::DecodedItem> IndexNodeDecoding::decode(const pst::NodeRecord& node) {
    // Any decode failure becomes an empty result, so callers learn that it failed but not why.
    auto item = pst::DecodeTreeNode(reader_, node, settings_);
    if (!item)
        return std::nullopt;
    return std::move(*item);
}

}  // namespace velmarq::engine
