#include "pst/ltp/data_tree.h"

#include <unordered_set>

#include "pst/ndb/xblock.h"

namespace velmarq::pst {

namespace {

constexpr std::uint64_t kInternalBit = 2;  // bit 1 of a block id: an XBLOCK or XXBLOCK

BlockData readStored(BlockReader& reader, BlockHandle h) {
    const BlockRef& ref = reader.index().block(h);
    return reader.ReadScannedBlock(ref.ib, ref.cb, false, false, ref.bid);
}

bool treeHeader(const BlockData& stored) {
    return stored.size() >= kXBlockHeaderSize && stored.bytes[0] == kXBlockBtype &&
           (stored.bytes[1] == kXBlockLevel || stored.bytes[1] == kXXBlockLevel);
}

// Appends the children of an XBLOCK; false when the bytes are not one.
bool appendChildren(BlockReader& reader, const BlockData& stored, std::uint8_t level,
                    DataTreeLeaves& out) {
    auto tree = parseXBlock(reader.index().layout(), stored.bytes);
    if (!tree || tree->cLevel != level)
        return false;
    out.partial |= tree->childrenCut;
    for (std::uint64_t child : tree->children)
        out.leaves.push_back(child == 0 ? kNoBlock : reader.index().findBlock(child));
    return true;
}

}  // namespace

bool looksLikeDataTree(BlockReader& reader, BlockHandle top) {
    return top != kNoBlock && treeHeader(readStored(reader, top));
}

std::optional<DataTreeLeaves> dataTreeLeaves(BlockReader& reader, BlockHandle top, TreeId check) {
    if (top == kNoBlock)
        return std::nullopt;
    if (check == TreeId::MustBeInternal && (reader.index().block(top).bid & kInternalBit) == 0)
        return std::nullopt;
    const BlockData stored = readStored(reader, top);
    if (!treeHeader(stored))
        return std::nullopt;
    DataTreeLeaves out;
    if (stored.bytes[1] == kXBlockLevel) {
        appendChildren(reader, stored, kXBlockLevel, out);
        return out;
    }
    // An XXBLOCK: its XBLOCKs' children in order. A missing XBLOCK hides how many leaves it had,
    // so nothing after it can be placed: the leaves stop there.
    DataTreeLeaves middle;
    appendChildren(reader, stored, kXXBlockLevel, middle);
    out.partial = middle.partial;
    std::unordered_set<BlockHandle> seen;
    for (BlockHandle x : middle.leaves) {
        if (x == kNoBlock || !seen.insert(x).second ||
            !appendChildren(reader, readStored(reader, x), kXBlockLevel, out)) {
            out.partial = true;
            break;
        }
    }
    return out;
}

}  // namespace velmarq::pst
