// The first step of every one-item job: the item a handle names, decoded with its attachment
// contents. The index is only read; a handle from another scan, or one that no longer matches its
// node, decodes nothing.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/core/item_handle.h"
#include "engine/core/node_decoding.h"
#include "platform/source_file.h"
#include "pst/index/pst_index.h"
#include "pst/ndb/block_reader.h"
#include "pst/text/code_page.h"

namespace velmarq::engine {

enum class OneItemOutcome {
    Decoded,
    StaleHandle,       // the handle names no node of this index
    SourceUnreadable,  // the source file could not be opened
    NotDecoded,        // the node does not decode
};

struct OneItem {
    OneItemOutcome outcome = OneItemOutcome::NotDecoded;
    std::optional<pst::DecodedItem> item;
};

OneItem DecodeOneItem(const pst::PstIndex& index, NodeDecoding& decoder, const ItemHandle& handle);

// The source file opened read-only and a decoder over it that reads attachment contents, which
// the tree load leaves out.
class OneItemSource {
  public:
    // False when the file cannot be opened. A file that is not the one scanned opens, and every
    // read of it fails.
    bool open(const std::string& path, const std::optional<platform::SourceIdentity>& scanned,
              const pst::PstIndex& index, pst::ScanProcedure procedure,
              const pst::CodePageConverter* converter);
    bool open(const std::string& path, const pst::PstIndex& index, pst::ScanProcedure procedure,
              const pst::CodePageConverter* converter) {
        return open(path, std::nullopt, index, procedure, converter);
    }
    NodeDecoding& decoder() { return *decoder_; }
    // Whether a read failed: what was decoded after it holds zeros, not the mail.
    const platform::SourceFile& file() const { return *file_; }

  private:
    std::unique_ptr<platform::SourceFile> file_ = platform::MakeSourceFile();
    std::optional<pst::BlockReader> reader_;
    pst::ItemDecodeSettings settings_;
    std::optional<IndexNodeDecoding> decoder_;
};

}  // namespace velmarq::engine
