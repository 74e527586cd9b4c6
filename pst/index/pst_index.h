// What every index of a scanned file answers, whichever scan made it: the file's layout and
// encoding, blocks by id and the node tree. Everything above block access works on this interface.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "platform/source_file.h"
#include "pst/index/block_table.h"
#include "pst/index/node_tree.h"
#include "pst/ndb/layout.h"

namespace velmarq::pst {

class NameToIdMap;  // pst/ltp/name_to_id_map.h

class PstIndex {
  public:
    explicit PstIndex(const Layout& layout);
    virtual ~PstIndex() = default;
    PstIndex(const PstIndex&) = delete;
    PstIndex& operator=(const PstIndex&) = delete;

    const Layout& layout() const { return *layout_; }
    CryptMethod cryptMethod() const { return crypt_; }
    void setCryptMethod(CryptMethod method) { crypt_ = method; }

    // The block a reader should use for this id (bit 0 ignored); kNoBlock when none.
    virtual BlockHandle findBlock(std::uint64_t bid) const = 0;
    BlockRef block(BlockHandle h) const { return blocks_[h]; }
    const BlockTable& blocks() const { return blocks_; }
    // Called once the scan has filed its last block.
    void settleBlocks() { blocks_.settle(); }

    NodeTree& nodes() { return nodes_; }
    const NodeTree& nodes() const { return nodes_; }
    // An index whose node tree is empty is an empty result.
    bool empty() const { return nodes_.first() == kNoNode; }

    // The file's name-to-id map, loaded once by the prepare step before any node is decoded and
    // read by every decode after it; null when none could be loaded. Released with the index.
    const std::shared_ptr<const NameToIdMap>& nameToIdMap() const { return nameToIdMap_; }
    void setNameToIdMap(std::shared_ptr<const NameToIdMap> map) { nameToIdMap_ = std::move(map); }

    // The source as the scan that filled this index opened it: every later job holds the file
    // to it. None until a scan opened the file.
    const std::optional<platform::SourceIdentity>& sourceIdentity() const { return source_; }
    void setSourceIdentity(const platform::SourceIdentity& source) { source_ = source; }

    // Distinguishes this index from every other one made in this process, so that a handle kept
    // by the UI cannot be resolved against a newer scan's index.
    std::uint64_t generation() const { return generation_; }

    // Releases everything and starts a new generation.
    virtual void reset();

  protected:
    BlockTable blocks_;

  private:
    const Layout* layout_;
    CryptMethod crypt_ = NDB_CRYPT_NONE;
    NodeTree nodes_;
    std::shared_ptr<const NameToIdMap> nameToIdMap_;
    std::optional<platform::SourceIdentity> source_;
    std::uint64_t generation_;
};

}  // namespace velmarq::pst
