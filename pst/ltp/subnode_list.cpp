#include "pst/ltp/subnode_list.h"

#include <algorithm>

#include "pst/ltp/subnode_block.h"

namespace velmarq::pst {

// ---- the list ----

std::uint32_t SubnodeList::append(std::uint32_t nid, BlockHandle dataBlock,
                                  BlockHandle subnodeBlock, std::uint32_t parent) {
    const auto index = static_cast<std::uint32_t>(entries_.size());
    entries_.push_back({nid, dataBlock, subnodeBlock, parent, index + 1});
    finished_ = false;
    return index;
}

void SubnodeList::closeSubtree(std::uint32_t entry) {
    entries_.at(entry).subtreeEnd = static_cast<std::uint32_t>(entries_.size());
}

void SubnodeList::finish() {
    byNid_.resize(entries_.size());
    for (std::uint32_t i = 0; i < byNid_.size(); ++i)
        byNid_[i] = i;
    std::stable_sort(byNid_.begin(), byNid_.end(), [&](std::uint32_t a, std::uint32_t b) {
        return entries_[a].nid < entries_[b].nid;
    });
    finished_ = true;
}

// Calls visit(index) for every entry of nid in pre-order until it returns true.
template <class Visit>
void SubnodeList::forEachWithNid(std::uint32_t nid, Visit&& visit) const {
    if (!finished_) {
        for (std::uint32_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].nid == nid && visit(i))
                return;
        return;
    }
    auto it =
        std::lower_bound(byNid_.begin(), byNid_.end(), nid,
                         [&](std::uint32_t i, std::uint32_t n) { return entries_[i].nid < n; });
    for (; it != byNid_.end() && entries_[*it].nid == nid; ++it)
        if (visit(*it))
            return;
}

std::optional<SubnodeList::Found> SubnodeList::find(std::uint32_t nid, std::uint32_t scope) const {
    const bool scoped = scope != kTopLevel && scope < entries_.size();
    if (!scoped)
        scope = kTopLevel;
    std::optional<std::uint32_t> own, below, anywhere;
    forEachWithNid(nid, [&](std::uint32_t i) {
        if (!anywhere)
            anywhere = i;
        if (entries_[i].parent == scope) {
            own = i;
            return true;
        }
        if (scoped && !below && i > scope && i < entries_[scope].subtreeEnd)
            below = i;
        return false;
    });
    if (own)
        return Found{*own, false};
    if (below)
        return Found{*below, false};
    if (anywhere)
        return Found{*anywhere, true};
    return std::nullopt;
}

SubnodeList SubnodeList::subtree(std::uint32_t entry) const {
    SubnodeList out;
    if (entry >= entries_.size())
        return out;
    const std::uint32_t first = entry + 1;
    const std::uint32_t end = entries_[entry].subtreeEnd;
    for (std::uint32_t i = first; i < end && i < entries_.size(); ++i) {
        SubnodeEntry e = entries_[i];
        e.parent = e.parent == entry ? kTopLevel : e.parent - first;
        e.subtreeEnd -= first;
        out.entries_.push_back(e);
    }
    out.finish();
    return out;
}

// ---- reading ----

namespace {

enum class TopLevelData : std::uint8_t {
    AsListed,   // each sub-node's data block as its entry names it
    FirstLeaf,  // a top-level sub-node's data tree replaced by its first data block
};

// One sub-node block being walked. The walk keeps an explicit stack of these: a damaged tree can
// be as deep as kMaxDepth without touching the call stack.
struct Frame {
    BlockHandle handle;
    SubnodeBlock block;
    std::size_t next = 0;
    std::uint32_t parent;  // the entry the listed sub-nodes belong to
    std::uint32_t closes;  // the entry whose sub-nodes end with this frame, or kTopLevel
    bool topLevel;         // lists the node's own sub-nodes
};

class TreeReader {
  public:
    TreeReader(BlockReader& reader, TopLevelData topLevel) : reader_(reader), topLevel_(topLevel) {}

    Expected<SubnodeList> read(BlockHandle root) {
        if (root == kNoBlock)
            return ParseError{ErrorCode::SubnodeMissing, 0, 0, 0};
        auto first = open(root);
        if (!first)
            return first.error();
        stack_.push_back(
            {root, std::move(*first), 0, SubnodeList::kTopLevel, SubnodeList::kTopLevel, true});
        while (!stack_.empty()) {
            Frame& f = stack_.back();
            const std::size_t count =
                f.block.intermediate ? f.block.children.size() : f.block.entries.size();
            if (f.next >= count) {
                if (f.closes != SubnodeList::kTopLevel)
                    list_.closeSubtree(f.closes);
                stack_.pop_back();
                continue;
            }
            const std::size_t i = f.next++;
            if (f.block.intermediate)
                visitChild(f.block.children[i]);
            else
                visitEntry(f.block.entries[i]);
        }
        list_.finish();
        return std::move(list_);
    }

  private:
    Expected<SubnodeBlock> open(BlockHandle h) {
        const BlockRef& ref = reader_.index().block(h);
        const BlockData data = reader_.ReadInternalBlock(ref.ib, ref.cb);
        if (data.empty())
            return ParseError{ErrorCode::SubnodeMissing, ref.ib, ref.bid, 0};
        ++list_.mutableStats().blocksRead;
        if (data.damaged)
            ++list_.mutableStats().damagedBlocks;
        auto block = parseSubnodeBlock(reader_.index().layout(), data.bytes, ref.ib);
        if (block && block->entriesCut)
            list_.mutableStats().entriesCut = true;
        return block;
    }

    // True when h, or a block at the same place, is already being walked: listing it again would
    // loop. Also true when the tree is already as deep as any real one.
    bool wouldLoop(BlockHandle h) const {
        if (stack_.size() >= SubnodeList::kMaxDepth)
            return true;
        const std::uint64_t ib = reader_.index().block(h).ib;
        return std::any_of(stack_.begin(), stack_.end(), [&](const Frame& f) {
            return f.handle == h || reader_.index().block(f.handle).ib == ib;
        });
    }

    // Pushes the sub-node block h as a list under parent, unless it loops or cannot be read.
    // Entries taken from the stack before a push must be copies: the push may move them.
    void push(BlockHandle h, std::uint32_t parent, std::uint32_t closes, bool topLevel) {
        auto& stats = list_.mutableStats();
        if (wouldLoop(h)) {
            ++stats.cyclesCut;
            return;
        }
        auto block = open(h);
        if (!block) {
            ++stats.unreadableBlocks;
            return;
        }
        stack_.push_back({h, std::move(*block), 0, parent, closes, topLevel});
    }

    void visitChild(SiEntry child) {
        const Frame& f = stack_.back();
        const BlockHandle h = reader_.index().findBlock(child.bid);
        if (h == kNoBlock) {
            ++list_.mutableStats().unreadableBlocks;
            return;
        }
        // The SLBLOCKs of an SIBLOCK continue its list: same parent, nothing to close.
        push(h, f.parent, SubnodeList::kTopLevel, f.topLevel);
    }

    void visitEntry(SlEntry e) {
        auto& stats = list_.mutableStats();
        if (list_.size() >= SubnodeList::kMaxEntries) {
            stats.entriesCut = true;
            return;
        }
        const PstIndex& index = reader_.index();
        // A zero or unknown bidData is damage to this one entry: the entries after it are
        // still read, and its own sub-nodes are left out with it.
        BlockHandle data = e.bidData == 0 ? kNoBlock : index.findBlock(e.bidData);
        if (data == kNoBlock) {
            ++stats.entriesWithoutData;
            return;
        }
        const Frame& f = stack_.back();
        const std::uint32_t parent = f.parent;
        if (topLevel_ == TopLevelData::FirstLeaf && f.topLevel) {
            const BlockHandle leaf = reader_.FirstLeafBlock(data);
            if (leaf != data)
                ++stats.firstLeafSubstitutions;
            data = leaf;
        }
        const BlockHandle sub = e.bidSub == 0 ? kNoBlock : index.findBlock(e.bidSub);
        const auto nid = static_cast<std::uint32_t>(e.nid);
        const std::uint32_t at = list_.append(nid, data, sub, parent);
        if (sub != kNoBlock)
            push(sub, at, at, false);
    }

    BlockReader& reader_;
    TopLevelData topLevel_;
    SubnodeList list_;
    std::vector<Frame> stack_;
};

}  // namespace

Expected<SubnodeList> ReadSubnodeList(BlockReader& reader, BlockHandle subnodeBlock) {
    return TreeReader(reader, TopLevelData::AsListed).read(subnodeBlock);
}

Expected<SubnodeList> ReadSubnodeListDirect(BlockReader& reader, BlockHandle subnodeBlock) {
    return TreeReader(reader, TopLevelData::FirstLeaf).read(subnodeBlock);
}

Expected<SubnodeList> FindSubnodeList(BlockReader& reader, BlockHandle subnodeBlock,
                                      std::uint32_t nid) {
    auto tree = ReadSubnodeList(reader, subnodeBlock);
    if (!tree)
        return tree.error();
    // The first entry of nid in pre-order, at any depth.
    std::optional<std::uint32_t> first;
    for (std::uint32_t i = 0; i < tree->size() && !first; ++i)
        if ((*tree)[i].nid == nid)
            first = i;
    if (!first || (*tree)[*first].subnodeBlock == kNoBlock)
        return ParseError{ErrorCode::SubnodeMissing, 0, nid, 0};
    return tree->subtree(*first);
}

}  // namespace velmarq::pst
