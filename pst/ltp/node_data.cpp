#include "pst/ltp/node_data.h"

#include <algorithm>
#include <map>
#include <utility>

#include "pst/ltp/data_tree.h"
#include "pst/ltp/heap_parser.h"
#include "pst/ltp/name_to_id_map.h"

namespace velmarq::pst {

namespace {

ParseError capReached(const WorkBudget& budget) {
    return ParseError{ErrorCode::NodeWorkCapExceeded, 0, budget.used(), budget.limit()};
}

// One data block, decoded and inflated, without expanding it.
BlockData readLeaf(BlockReader& reader, BlockHandle h) {
    const BlockRef& ref = reader.index().block(h);
    return reader.ReadScannedBlock(ref.ib, ref.cb, true, false, ref.bid);
}

Expected<NodePages> plainPage(BlockReader& reader, BlockHandle h, WorkBudget& budget) {
    BlockData data = readLeaf(reader, h);
    const BlockRef& ref = reader.index().block(h);
    if (data.empty())
        return ParseError{ErrorCode::NodeDataMissing, ref.ib, ref.bid, ref.cb};
    if (!budget.charge(data.size()))
        return capReached(budget);
    NodePages out;
    out.partial = data.damaged;
    out.pages.push_back({std::move(data.bytes), ref.ib});
    return out;
}

Expected<NodePages> treePages(BlockReader& reader, const DataTreeLeaves& tree, WorkBudget& budget) {
    NodePages out;
    out.fromDataTree = true;
    out.partial = tree.partial;
    for (const BlockHandle leaf : tree.leaves) {
        HeapPage page;
        if (leaf != kNoBlock) {
            BlockData data = readLeaf(reader, leaf);
            if (!budget.charge(data.size()))
                return capReached(budget);
            out.partial |= data.damaged;
            page.bytes = std::move(data.bytes);
            page.fileOffset = reader.index().block(leaf).ib;
        }
        // A missing page keeps its place: heap ids name pages by position.
        out.partial |= page.bytes.empty();
        out.pages.push_back(std::move(page));
    }
    return out;
}

// A node's sub-nodes as its heap sees them, each read once per decode.
class NodeValueSource final : public ValueSource {
  public:
    NodeValueSource(BlockReader& reader, const SubnodeList& list, std::uint32_t scope,
                    WorkBudget& budget)
        : reader_(reader), list_(list), scope_(scope), budget_(budget) {}

    std::optional<Located> findSubnode(std::uint32_t nid) override {
        const auto found = list_.find(nid, scope_);
        if (!found)
            return std::nullopt;
        return Located{found->index, found->fallback};
    }

    Expected<SubnodeValue> subnodeData(std::uint32_t nid, std::uint32_t rowSize) override {
        const auto found = list_.find(nid, scope_);
        if (!found)
            return ParseError{ErrorCode::SubnodeMissing, 0, nid, 0};
        const auto key = std::make_pair(found->index, rowSize);
        if (auto it = cache_.find(key); it != cache_.end())
            return it->second;
        auto data = ReadSubnodeData(reader_, list_[found->index].dataBlock, rowSize, budget_);
        if (!data && data.error().code == ErrorCode::NodeWorkCapExceeded)
            return data;
        ++reads_;
        cache_.emplace(key, data);
        return data;
    }

    std::optional<std::vector<std::uint8_t>> blockBytes(std::uint64_t bid) override {
        const BlockHandle h = reader_.index().findBlock(bid);
        if (h == kNoBlock)
            return std::nullopt;
        const BlockRef& ref = reader_.index().block(h);
        BlockData data = reader_.ReadScannedBlock(ref.ib, ref.cb, true, true, ref.bid);
        if (!budget_.charge(data.size()))
            return std::vector<std::uint8_t>{};
        return std::move(data.bytes);
    }

    std::uint32_t reads() const { return reads_; }
    void releaseSubnodeData() override { cache_.clear(); }

  private:
    BlockReader& reader_;
    const SubnodeList& list_;
    std::uint32_t scope_;
    WorkBudget& budget_;
    // Unreadable sub-nodes are remembered too: a table naming one in every cell reads it once.
    std::map<std::pair<std::uint32_t, std::uint32_t>, Expected<SubnodeValue>> cache_;
    std::uint32_t reads_ = 0;
};

Expected<NodeProperties> parsePages(BlockReader& reader, const NodePages& pages,
                                    const SubnodeList& subnodes, const DecodeOptions& options,
                                    std::uint32_t scope, WorkBudget& budget) {
    HeapParseSettings settings;
    settings.options = options;
    settings.rowIndexEntrySize = reader.index().layout().isAnsi() ? 2 : 4;
    settings.names = reader.index().nameToIdMap();
    settings.hidBlockShift = hidBlockShift(reader.index().layout());
    NodeValueSource values(reader, subnodes, scope, budget);
    auto parsed = parseHeapNode(pages.pages, values, settings, budget);
    if (parsed) {
        parsed->stats.partial |= pages.partial;
        parsed->stats.subnodeReads = values.reads();
    }
    return parsed;
}

Expected<NodeProperties> decodeNode(BlockReader& reader, BlockHandle dataBlock,
                                    const SubnodeList& subnodes, const DecodeOptions& options,
                                    std::uint32_t scope, PageSource source) {
    WorkBudget budget(options.maxBytesPerNode);
    auto pages = ReadNodePages(reader, dataBlock, source, budget);
    if (!pages)
        return pages.error();
    auto parsed = parsePages(reader, *pages, subnodes, options, scope, budget);
    if (parsed || parsed.error().code == ErrorCode::NodeWorkCapExceeded ||
        source != PageSource::DataTree || !looksLikeDataTree(reader, dataBlock))
        return parsed;

    // Stored bytes that begin like a data tree, read one way without a heap: the other way may
    // give one (a tree whose id lost its internal bit, or data that only begins like a tree).
    WorkBudget retryBudget(options.maxBytesPerNode);
    Expected<NodePages> other = ParseError{ErrorCode::NodeDataMissing, 0, 0, 0};
    if (pages->fromDataTree) {
        other = plainPage(reader, dataBlock, retryBudget);
    } else if (auto tree = dataTreeLeaves(reader, dataBlock, TreeId::Ignored)) {
        other = treePages(reader, *tree, retryBudget);
    }
    if (!other)
        return parsed;
    auto retried = parsePages(reader, *other, subnodes, options, scope, retryBudget);
    return retried ? retried : parsed;
}

}  // namespace

Expected<NodePages> ReadNodePages(BlockReader& reader, BlockHandle dataBlock, PageSource source,
                                  WorkBudget& budget) {
    if (dataBlock == kNoBlock)
        return ParseError{ErrorCode::NodeDataMissing, 0, 0, 0};
    if (source == PageSource::DataTree)
        if (auto tree = dataTreeLeaves(reader, dataBlock))
            return treePages(reader, *tree, budget);
    return plainPage(reader, dataBlock, budget);
}

Expected<SubnodeValue> ReadSubnodeData(BlockReader& reader, BlockHandle dataBlock,
                                       std::uint32_t rowSize, WorkBudget& budget) {
    if (dataBlock == kNoBlock)
        return ParseError{ErrorCode::SubnodeMissing, 0, 0, 0};
    auto bytes = std::make_shared<std::vector<std::uint8_t>>();
    SubnodeValue out;
    const auto tree = dataTreeLeaves(reader, dataBlock);
    if (!tree) {
        // One block: its buffer is the value, whole rows of it.
        const BlockRef& ref = reader.index().block(dataBlock);
        BlockData data = readLeaf(reader, dataBlock);
        if (data.empty() && ref.cb != 0)
            return ParseError{ErrorCode::SubnodeMissing, ref.ib, ref.bid, ref.cb};
        const std::size_t keep = rowSize > 0 ? data.size() - data.size() % rowSize : data.size();
        if (!budget.charge(keep))
            return capReached(budget);
        out.partial = data.damaged;
        data.bytes.resize(keep);
        *bytes = std::move(data.bytes);
        out.bytes = std::move(bytes);
        return out;
    }
    {
        out.partial = tree->partial;
        // Large values (attachments) span hundreds of blocks: size the buffer once from the
        // stored sizes, never beyond what the budget still allows.
        std::uint64_t stored = 0;
        for (const BlockHandle leaf : tree->leaves)
            if (leaf != kNoBlock)
                stored += reader.index().block(leaf).cb;
        // A value whose stored blocks alone pass the budget is not read at all: inflated
        // blocks are never smaller than stored ones.
        if (rowSize == 0 && stored > budget.limit() - budget.used()) {
            budget.charge(stored);
            return capReached(budget);
        }
        // One more byte: the value's record ends it with a zero.
        bytes->reserve(
            static_cast<std::size_t>(std::min(stored, budget.limit() - budget.used()) + 1));
        for (const BlockHandle leaf : tree->leaves) {
            // Each block is read straight onto the value's end, then cut to whole rows.
            const std::size_t at = bytes->size();
            bool damaged = false;
            std::size_t added = 0;
            if (leaf != kNoBlock) {
                const BlockRef& ref = reader.index().block(leaf);
                // A table longer than the budget must not double its buffer for the block that
                // goes past it: the buffer grows as far as the budget allows, then by the block.
                // (A compressed block, inflated, grows it as a vector grows, as it always did.)
                if (bytes->capacity() - at < ref.cb) {
                    const std::uint64_t room = budget.limit() - budget.used();
                    bytes->reserve(static_cast<std::size_t>(std::max<std::uint64_t>(
                        at + ref.cb, std::min<std::uint64_t>(2 * bytes->capacity(), at + room))));
                }
                added = reader.appendDecodedLeaf(ref.ib, ref.cb, ref.bid, *bytes, damaged);
            }
            if (added == 0) {
                out.partial = true;
                // Rows stand on their own, so a table goes on past a lost block; any other value
                // would be shifted, so it stops.
                if (rowSize > 0)
                    continue;
                break;
            }
            const std::size_t keep = rowSize > 0 ? added - added % rowSize : added;
            bytes->resize(at + keep);
            if (!budget.charge(keep))
                return capReached(budget);
            out.partial |= damaged;
        }
    }
    out.bytes = std::move(bytes);
    return out;
}

Expected<std::uint64_t> StreamSubnodeData(BlockReader& reader, BlockHandle dataBlock,
                                          const SubnodePiece& piece) {
    if (dataBlock == kNoBlock)
        return ParseError{ErrorCode::SubnodeMissing, 0, 0, 0};
    const auto tree = dataTreeLeaves(reader, dataBlock);
    if (tree && tree->partial)
        return ParseError{ErrorCode::SubnodeMissing, 0, 0, 0};
    const std::vector<BlockHandle> leaves = tree ? tree->leaves : std::vector{dataBlock};
    std::uint64_t total = 0;
    for (const BlockHandle leaf : leaves) {
        const BlockData data = leaf == kNoBlock ? BlockData{} : readLeaf(reader, leaf);
        const std::uint64_t stored = leaf == kNoBlock ? 1 : reader.index().block(leaf).cb;
        if ((data.empty() && stored != 0) || data.damaged)
            return ParseError{ErrorCode::SubnodeMissing, 0, total, 0};
        if (!piece(data.bytes))
            return ParseError{ErrorCode::SubnodeMissing, 0, total, 0};
        total += data.size();
    }
    return total;
}

Expected<NodeProperties> ReadNodeData(BlockReader& reader, BlockHandle dataBlock,
                                      const SubnodeList& subnodes, const DecodeOptions& options,
                                      std::uint32_t scope) {
    return decodeNode(reader, dataBlock, subnodes, options, scope, PageSource::DataTree);
}

Expected<NodeProperties> ReadHeapOnNode(BlockReader& reader, BlockHandle dataBlock,
                                        const SubnodeList& subnodes, const DecodeOptions& options,
                                        std::uint32_t scope) {
    return decodeNode(reader, dataBlock, subnodes, options, scope, PageSource::SingleBlock);
}

}  // namespace velmarq::pst
