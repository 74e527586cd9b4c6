// One node of either index turned into a DecodedItem: its property context, its recipient table,
// its attachment table and attachment objects, and the messages embedded in those, each returned
// as the child of its attachment.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "pst/core/expected.h"
#include "pst/index/node_tree.h"
#include "pst/item/decode_profile.h"
#include "pst/item/decoded_item.h"
#include "pst/ltp/decode_options.h"
#include "pst/ndb/block_reader.h"
#include "pst/text/code_page.h"

namespace velmarq::pst {

struct ItemDecodeSettings {
    DecodeProfile profile;
    DecodeOptions options;
    const CodePageConverter* converter = nullptr;  // null: the default code page, 1252
    // Embedded messages nested deeper than this are left undecoded (their attachment says so).
    std::uint32_t maxEmbeddedDepth = 8;
    // Where attachment content larger than options.maxBytesPerNode is read, block by block, into
    // a temporary file of its own; empty: such content is unreadable. A table's cells never are.
    std::filesystem::path largeContentFolder;
    // The name pattern of such a file (mkostemps': "XXXXXX", then a suffix), hidden; empty: a
    // name of this reader's own. A save names it as its other temporary files, for its process,
    // so that a later save removes it when a kill left it behind.
    std::string largeContentName;
};

// Fails when the node has no readable data block or its data is not a property context. Damage
// below that costs only what it touches and is noted in the item (notes.partial). A node of a
// folder's type (normal or search folder) always has a StoreFolderRecord, counts or none.
Expected<DecodedItem> DecodeTreeNode(BlockReader& reader, const NodeRecord& node,
                                     const ItemDecodeSettings& settings);

}  // namespace velmarq::pst
