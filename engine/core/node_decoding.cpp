/*
 * Prepares the decode settings and turns node records into items through a block reader. The
 * reader is either lent by the caller or owned together with the decoder. Both ways end in
 * IndexNodeDecoding::decode, so a change there reaches worker threads too.
 */
#include "engine/core/node_decoding.h"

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
    auto item = pst::DecodeTreeNode(reader_, node, settings_);
    if (!item)
        return std::nullopt;
    return std::move(*item);
}

namespace {

// Must stay where it was built: decoding_ refers to this object's own reader_, so a copy or a move
// would still point at the old reader.
class OwnReaderDecoding final : public NodeDecoding {
  public:
    OwnReaderDecoding(platform::SourceFile& file, const pst::PstIndex& index,
                      const pst::ItemDecodeSettings& settings)
        : reader_(file, index), decoding_(reader_, settings) {}
    std::optional<pst::DecodedItem> decode(const pst::NodeRecord& node) override {
        return decoding_.decode(node);
    }

  private:
    // Declared before decoding_, which binds to it: members are built in this order and destroyed
    // in reverse.
    pst::BlockReader reader_;
    IndexNodeDecoding decoding_;
};

}  // namespace

std::unique_ptr<NodeDecoding> MakeOwnReaderDecoding(platform::SourceFile& file,
                                                    const pst::PstIndex& index,
                                                    const pst::ItemDecodeSettings& settings) {
    // The settings are kept by reference down to the inner decoder, so a temporary must not be
    // passed here.
    return std::make_unique<OwnReaderDecoding>(file, index, settings);
}

}  // namespace velmarq::engine
