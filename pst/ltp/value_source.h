// What a heap's values reach outside the heap: the node's sub-nodes (and, for object values, the
// file's blocks), and the budget of bytes one node's decode may take. The heap parser sees only
// this interface, so it can be run over bytes held in memory.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "pst/core/expected.h"

namespace velmarq::pst {

// Bytes a node's decode has taken so far, against its cap. Once over, it stays over.
class WorkBudget {
  public:
    explicit WorkBudget(std::uint64_t limit) : limit_(limit) {}
    // False when these bytes would take the total past the limit.
    bool charge(std::uint64_t bytes) {
        if (exceeded_ || bytes > limit_ - used_) {
            exceeded_ = true;
            return false;
        }
        used_ += bytes;
        return true;
    }
    bool exceeded() const { return exceeded_; }
    std::uint64_t used() const { return used_; }
    std::uint64_t limit() const { return limit_; }

  private:
    std::uint64_t limit_;
    std::uint64_t used_ = 0;
    bool exceeded_ = false;
};

struct SubnodeValue {
    // Shared: one read per sub-node. Once the parse is done and the source has let go of it, the
    // one cell left holding it takes the buffer itself.
    std::shared_ptr<std::vector<std::uint8_t>> bytes;
    bool partial = false;  // a data tree of which only part could be read
};

class ValueSource {
  public:
    virtual ~ValueSource() = default;

    struct Located {
        std::uint32_t entry;  // its index in the node's sub-node list
        bool fallback;        // found only outside the node's own level
    };
    // Where the node's sub-node nid is; nothing when the node has none of that id.
    virtual std::optional<Located> findSubnode(std::uint32_t nid) = 0;
    // The data of sub-node nid. With rowSize > 0 only the whole rows of each of its blocks are
    // kept: a table's row matrix pads each block after its last row.
    virtual Expected<SubnodeValue> subnodeData(std::uint32_t nid, std::uint32_t rowSize) = 0;
    // The bytes of the block with this id, decoded and expanded; nothing when the file has none.
    virtual std::optional<std::vector<std::uint8_t>> blockBytes(std::uint64_t bid) = 0;
    // Lets go of the sub-node data kept for later cells: the parse is over.
    virtual void releaseSubnodeData() {}
};

}  // namespace velmarq::pst
