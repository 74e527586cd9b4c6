// A sample of everything the block layer writes, put through a PST writer: single blocks, values
// of every size up to data trees of several megabytes (one streamed in pieces), a hand-made
// sub-node tree, blocks shared by several nodes, and enough nodes and blocks for B-trees of
// several levels. The result says what each id must read back as.
#pragma once

#include <cstdint>
#include <vector>

#include "pst/ndb/bt_page.h"
#include "store/pst/ndb_writer.h"

namespace velmarq::test {

struct SampleValue {
    std::uint64_t bid = 0;
    std::vector<std::uint8_t> bytes;  // what the data block or data tree holds
    // Every block of it has 16 bytes at least, the smallest the whole-file scan accepts.
    bool scannable = true;
};

struct WrittenSample {
    std::vector<SampleValue> values;
    std::vector<pst::NbtEntry> nodes;
    std::uint64_t sharedBid = 0;   // a block named by several nodes
    std::uint16_t sharedRefs = 0;  // how many nodes name it
    std::uint64_t subnodeBid = 0;  // an SLBLOCK
};

struct SampleSize {
    std::size_t nodes = 2000;
    bool largeTrees = true;  // values of 9 MB (an XXBLOCK) and 2.5 MB streamed
};

// Adds the sample to the writer; does not finalize.
WrittenSample writeSample(store::NdbWriter& writer, SampleSize size = {});

// Bytes that read as the start of a property-context heap: the encoding of a block can be told
// from them, as from the heaps of real files.
std::vector<std::uint8_t> heapLike(std::size_t size, std::uint32_t seed);

// An SLBLOCK of the layout over these entries (nid, bidData, bidSub).
std::vector<std::uint8_t> encodeSlBlock(const pst::Layout& layout,
                                        const std::vector<pst::NbtEntry>& entries);

}  // namespace velmarq::test
