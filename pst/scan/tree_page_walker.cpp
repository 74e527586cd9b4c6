#include "pst/scan/tree_page_walker.h"

#include <algorithm>

#include "pst/ndb/block_reader.h"
#include "pst/ndb/bt_page.h"

namespace velmarq::pst {

TreePageWalker::TreePageWalker(platform::SourceFile& file, PstTreeIndex& index,
                               const platform::StopToken& stop, platform::ScanObserver& observer)
    : file_(file),
      index_(index),
      layout_(index.layout()),
      stop_(stop),
      observer_(observer),
      placer_(index),
      blocks_{index.bBbtLeafDepth, index.bBbtLeafSeen, true, !index.layout().isAnsi(), {}, {}},
      nodes_{index.bNbtLeafDepth, index.bNbtLeafSeen, false, false, {}, {}} {}

bool TreePageWalker::WalkBlockTree() {
    return walkFromRoot(blocks_, index_.ibBbtRoot, std::nullopt, kFirstBid);
}

std::uint64_t TreePageWalker::WalkNodeTree() {
    walkFromRoot(nodes_, index_.ibNbtRoot, kFirstNid, kFirstNid);
    return placer_.finish();
}

PageResult TreePageWalker::WalkBbtPage(std::uint64_t ib, unsigned depth,
                                       std::optional<std::uint64_t> expected, std::uint64_t bound) {
    return walkPage(blocks_, ib, depth, expected, bound);
}

PageResult TreePageWalker::WalkNbtPage(std::uint64_t ib, unsigned depth,
                                       std::optional<std::uint64_t> expected, std::uint64_t bound) {
    return walkPage(nodes_, ib, depth, expected, bound);
}

bool TreePageWalker::walkFromRoot(Tree& tree, std::uint64_t root,
                                  std::optional<std::uint64_t> expected, std::uint64_t leafKey) {
    const PageResult r = walkPage(tree, root, 0, expected, kRootBound);
    if (r == PageResult::Failed)
        tree.leafDepth = 0;
    else if (r != PageResult::WalkAgainAsLeaf)
        return true;
    return walkPage(tree, root, 0, leafKey, kRootBound) != PageResult::Failed;
}

PageResult TreePageWalker::walkPage(Tree& tree, std::uint64_t ib, unsigned depth,
                                    std::optional<std::uint64_t> expected, std::uint64_t bound) {
    if (stop_.stopRequested())
        return PageResult::Stopped;
    if (depth > kMaxDepth || ib % layout_.page.size != 0)
        return PageResult::Failed;
    if (tree.offsetsCheckedAgainstFileSize && ib > file_.size())
        return PageResult::Failed;
    const bool leaf = depth == tree.leafDepth;
    auto& walked = leaf ? tree.walkedLeaf : tree.walkedIntermediate;
    if (walked.contains(ib))
        return PageResult::Failed;

    const auto page = ReadPstBlock64(file_, ib, layout_.page.size);
    ++pagesRead_;
    if (!leaf)
        return walkIntermediate(tree, page, ib, depth, expected, bound);
    observer_.step(platform::ProgressBar::Main);
    const PageResult r = tree.blockTree ? walkBbtLeaf(page, ib, expected, bound)
                                        : walkNbtLeaf(page, ib, expected, bound);
    // Only a page that begins with the key promised counts as walked. A pointer left over from
    // an older tree may name the page with another key and a bound below its first key: that
    // walk takes nothing and must not keep the page's rightful parent from walking it.
    const auto first = parseBtEntry(layout_, page, 0, ib);  // every entry begins with its key
    if (r != PageResult::Failed && first && (!expected || first->btkey == *expected))
        walked.insert(ib);
    return r;
}

PageResult TreePageWalker::walkIntermediate(Tree& tree, std::span<const std::uint8_t> page,
                                            std::uint64_t ib, unsigned depth,
                                            std::optional<std::uint64_t> expected,
                                            std::uint64_t bound) {
    const auto first = parseBtEntry(layout_, page, 0, ib);
    if (!first || (expected && first->btkey != *expected))
        return PageResult::Failed;
    if (first->btkey == 0)
        return PageResult::Intermediate;
    tree.walkedIntermediate.insert(ib);

    bool childFailed = false;
    for (std::uint32_t i = 0; i < layout_.btEntryMax && !stop_.stopRequested(); ++i) {
        const auto entry = parseBtEntry(layout_, page, i, ib);
        if (!entry || entry->btkey == 0)
            break;  // a key of 0 ends the page
        const std::uint64_t key = entry->btkey;
        if (tree.blockTree && key >= bound)
            break;
        // A child's keys lie below the next entry's key. Where keys do not increase, a block-tree
        // child keeps this page's bound and a node-tree child may run up to the root bound.
        std::uint64_t childBound = tree.blockTree ? bound : kRootBound;
        if (const auto next = parseBtEntry(layout_, page, i + 1, ib); next && next->btkey > key)
            childBound = std::min(next->btkey, kRootBound);

        const PageResult r = walkPage(tree, entry->ib, depth + 1, key, childBound);
        if (r == PageResult::Failed && !tree.leafSeen)
            childFailed = true;  // a damaged child; the next ones may still find the leaves
        else if (r == PageResult::WalkAgainAsLeaf)
            walkPage(tree, entry->ib, depth + 1, key, childBound);
    }
    // No child led to a leaf entry: this page itself is a leaf page.
    if (childFailed && !tree.leafSeen) {
        tree.leafDepth = static_cast<std::uint8_t>(depth);
        return PageResult::WalkAgainAsLeaf;
    }
    return PageResult::Intermediate;
}

PageResult TreePageWalker::walkBbtLeaf(std::span<const std::uint8_t> page, std::uint64_t ib,
                                       std::optional<std::uint64_t> expected, std::uint64_t bound) {
    std::optional<std::uint64_t> previous = expected;
    for (std::uint32_t i = 0; i < layout_.bbtLeafMax && !stop_.stopRequested(); ++i) {
        const auto entry = parseBbtEntry(layout_, page, i, ib);
        if (!entry || entry->bid == 0 || entry->bid >= bound)
            break;
        if (i == 0 && expected && entry->bid != *expected)
            return PageResult::Failed;
        index_.bBbtLeafSeen = true;
        if (previous && entry->bid < *previous)
            break;  // block ids never decrease within a page
        index_.appendBlock(entry->bid, entry->ib, entry->cb);
        previous = entry->bid;
    }
    return PageResult::Leaf;
}

PageResult TreePageWalker::walkNbtLeaf(std::span<const std::uint8_t> page, std::uint64_t ib,
                                       std::optional<std::uint64_t> expected, std::uint64_t bound) {
    std::uint64_t previous = 0;  // the last non-zero node id of this page
    for (std::uint32_t i = 0; i < layout_.nbtLeafMax && !stop_.stopRequested(); ++i) {
        const auto entry = parseNbtEntry(layout_, page, i, ib);
        if (!entry || entry->nid >= bound || (previous != 0 && entry->nid <= previous))
            break;  // so the first empty slot after the entries ends the page
        if (i == 0 && expected && entry->nid != *expected)
            return PageResult::Failed;
        index_.bNbtLeafSeen = true;
        if (entry->nid == 0)
            continue;
        placer_.place(*entry);
        previous = entry->nid;
    }
    return PageResult::Leaf;
}

}  // namespace velmarq::pst
