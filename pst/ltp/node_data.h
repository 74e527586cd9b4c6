// A node's data and sub-nodes read through block access and handed to the heap parser: the
// node's heap pages, the data of its sub-nodes on request, and the two readers of a node's
// property or table context.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "pst/core/expected.h"
#include "pst/ltp/decode_options.h"
#include "pst/ltp/heap.h"
#include "pst/ltp/property_row.h"
#include "pst/ltp/subnode_list.h"
#include "pst/ltp/value_source.h"
#include "pst/ndb/block_reader.h"

namespace velmarq::pst {

// How a node's heap pages are assembled: one page per data block of its data tree (XBLOCK or
// XXBLOCK), or its data block alone as the only page.
enum class PageSource : std::uint8_t { DataTree, SingleBlock };

struct NodePages {
    std::vector<HeapPage> pages;  // page i: the i-th data block; empty when it could not be read
    bool partial = false;         // some pages are missing
    bool fromDataTree = false;
};

// The first phase of both readers. Node data whose id marks an internal block and whose stored
// bytes are an XBLOCK or XXBLOCK gives one page per data block (with DataTree); anything else is
// one page, decoded and inflated. Fails when the block is missing or gives no bytes.
Expected<NodePages> ReadNodePages(BlockReader& reader, BlockHandle dataBlock, PageSource source,
                                  WorkBudget& budget);

// The data of one sub-node. A data tree is gathered block by block; with rowSize > 0 (a table's
// row matrix) each block gives only its whole rows and a missing block only its rows, otherwise
// the value stops at the first missing block (partial). Blocks of any size are read: a value of
// a few bytes is still a value.
Expected<SubnodeValue> ReadSubnodeData(BlockReader& reader, BlockHandle dataBlock,
                                       std::uint32_t rowSize, WorkBudget& budget);

// The data of one sub-node handed over block by block, in order, none of it kept: a value of any
// size is read with only one block held. Fails at a missing or unreadable block (the value would
// be cut) and when `piece` returns false; else the value's size.
using SubnodePiece = std::function<bool(std::span<const std::uint8_t>)>;
Expected<std::uint64_t> StreamSubnodeData(BlockReader& reader, BlockHandle dataBlock,
                                          const SubnodePiece& piece);

// The paged reader: the node's heap over every block of its data tree. `scope` is the entry of
// `subnodes` being decoded (an attachment object) or SubnodeList::kTopLevel (the node itself):
// HNIDs are looked up among that entry's sub-nodes first. The index's name-to-id map names the
// cells.
Expected<NodeProperties> ReadNodeData(BlockReader& reader, BlockHandle dataBlock,
                                      const SubnodeList& subnodes, const DecodeOptions& options,
                                      std::uint32_t scope = SubnodeList::kTopLevel);
// The single-block reader: the node's heap within its data block alone (a heap spread over a data
// tree does not parse here). Otherwise the same parser, with the same results.
Expected<NodeProperties> ReadHeapOnNode(BlockReader& reader, BlockHandle dataBlock,
                                        const SubnodeList& subnodes, const DecodeOptions& options,
                                        std::uint32_t scope = SubnodeList::kTopLevel);

}  // namespace velmarq::pst
