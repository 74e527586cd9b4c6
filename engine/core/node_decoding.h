// The engine's one way to turn a node into an item. The walk asks this seam, so that it can run on
// hand-built node trees in tests; the real decoder reads the source file through the index.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "platform/source_file.h"
#include "pst/index/node_tree.h"
#include "pst/item/decoded_item.h"
#include "pst/item/node_decoder.h"

namespace velmarq::engine {

class NodeDecoding {
  public:
    virtual ~NodeDecoding() = default;
    // Nothing when the node does not decode. The record may be a copy that borrows another
    // record's data block; it is never a record of the index changed in place.
    virtual std::optional<pst::DecodedItem> decode(const pst::NodeRecord& node) = 0;
};

// Puts a decoder in front of the engine's own one for a load, e.g. to watch what it decodes; the
// returned decoder is used instead and may forward to `real`, which outlives it.
using NodeDecodingWrapper = std::function<std::unique_ptr<NodeDecoding>(NodeDecoding& real)>;

// How the items of `index`, found by `procedure`, are decoded: the index's layout and scan decide
// the profile; attachment contents are left in the file when only counting them.
pst::ItemDecodeSettings DecodeSettingsFor(const pst::PstIndex& index, pst::ScanProcedure procedure,
                                          const pst::CodePageConverter* converter,
                                          bool skipAttachmentData);

// Over DecodeTreeNode. The reader and the settings must outlive it.
class IndexNodeDecoding : public NodeDecoding {
  public:
    IndexNodeDecoding(pst::BlockReader& reader, const pst::ItemDecodeSettings& settings)
        : reader_(reader), settings_(settings) {}
    std::optional<pst::DecodedItem> decode(const pst::NodeRecord& node) override;

  private:
    pst::BlockReader& reader_;
    const pst::ItemDecodeSettings& settings_;
};

// An IndexNodeDecoding over a block reader of its own, for a worker thread: the file, the index
// and the settings are shared and must outlive it.
std::unique_ptr<NodeDecoding> MakeOwnReaderDecoding(platform::SourceFile& file,
                                                    const pst::PstIndex& index,
                                                    const pst::ItemDecodeSettings& settings);

}  // namespace velmarq::engine
