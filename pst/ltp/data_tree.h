// The data blocks under an XBLOCK or XXBLOCK, in order, for readers that want them one by one
// (heap pages, a table's row matrix) instead of concatenated.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "pst/ndb/block_reader.h"

namespace velmarq::pst {

struct DataTreeLeaves {
    std::vector<BlockHandle> leaves;  // kNoBlock for a data block the index lacks
    bool partial = false;  // an XBLOCK of an XXBLOCK missing, or listed twice: the rest is cut
};

enum class TreeId : std::uint8_t {
    MustBeInternal,  // bit 1 of the block's id must mark it an XBLOCK or XXBLOCK
    Ignored,         // the stored bytes alone decide: a retry for ids that lost the bit
};

// The leaves when `top` is a data tree: its stored bytes begin as an XBLOCK (01 01) or XXBLOCK
// (01 02) and, with MustBeInternal, its id marks an internal block. Nothing otherwise: the block
// is data itself. An encoded data block whose bytes happen to begin 01 01 is thereby not taken
// for a tree.
std::optional<DataTreeLeaves> dataTreeLeaves(BlockReader& reader, BlockHandle top,
                                             TreeId check = TreeId::MustBeInternal);

// True when the stored bytes of `top` begin like an XBLOCK or XXBLOCK, whatever its id says.
bool looksLikeDataTree(BlockReader& reader, BlockHandle top);

}  // namespace velmarq::pst
