// The page walks of the "Advance Scan": the file's block B-tree and node B-tree read page by page
// from where their parents point, trusting no page's own level, type or count. A page's first key
// must be the key its parent gave it, and the depth at which leaf pages lie is found by trial: a
// page read as an intermediate page whose children all fail is read again as a leaf page.
//
// Damage cannot make the walk long: each page offset is walked at most once as an intermediate
// page and once as a leaf page per tree (the one "walk again as a leaf" of the trial), page
// offsets must lie on the page grid, depth is capped, and no page yields more entries than the
// layout gives it room for.
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_set>

#include "platform/scan_services.h"
#include "platform/source_file.h"
#include "pst/index/tree_index.h"
#include "pst/scan/node_placement.h"

namespace velmarq::pst {

enum class PageResult {
    Failed,           // not walkable here (see walkPage), or not the first key promised
    Leaf,             // a leaf page done
    Intermediate,     // an intermediate page done
    WalkAgainAsLeaf,  // this page's depth has just been found to be the leaf depth
    Stopped,          // the user asked to stop
};

class TreePageWalker {
  public:
    // The file, index, stop token and observer must outlive the walker. The index's header
    // fields (roots) are set; its block list and node tree are filled by the walks.
    TreePageWalker(platform::SourceFile& file, PstTreeIndex& index, const platform::StopToken& stop,
                   platform::ScanObserver& observer);

    // The block tree from its root. A root that fails as an intermediate page, or turns out to be
    // a leaf, is walked as a leaf page whose first block id must be 4; false when that fails too.
    bool WalkBlockTree();
    // The node tree from its root, whose first key must be node id 0x21, likewise; then every
    // record still waiting for its parent goes to the top level. Returns how many did.
    std::uint64_t WalkNodeTree();

    // One page at a depth (root 0), with the first key its parent promised (none for a root) and
    // the bound its keys stay below.
    PageResult WalkBbtPage(std::uint64_t ib, unsigned depth, std::optional<std::uint64_t> expected,
                           std::uint64_t bound);
    PageResult WalkNbtPage(std::uint64_t ib, unsigned depth, std::optional<std::uint64_t> expected,
                           std::uint64_t bound);

    std::uint64_t pagesRead() const { return pagesRead_; }

    // Ids at or above this are never walked.
    static constexpr std::uint64_t kRootBound = 0x7FFFFFFF;
    static constexpr std::uint64_t kFirstBid = 4;
    static constexpr std::uint64_t kFirstNid = 0x21;
    // Pages are split when full, so every level of a tree Outlook writes at least doubles what it
    // reaches: 32 levels would hold 2^32 entries, more than any file has ids for.
    static constexpr unsigned kMaxDepth = 32;

  private:
    struct Tree {
        std::uint8_t& leafDepth;
        bool& leafSeen;
        bool blockTree;
        // The Unicode walker tests block-tree page offsets against the file size; the ANSI one and
        // both node-tree walks read zeros past the end, which fail the first-key test anyway.
        bool offsetsCheckedAgainstFileSize;
        std::unordered_set<std::uint64_t> walkedIntermediate, walkedLeaf;
    };

    // Stops at once on a stop request; fails at once for a page below the depth cap, off the page
    // grid, beyond the file size (where tested) or already walked the same way.
    PageResult walkPage(Tree& tree, std::uint64_t ib, unsigned depth,
                        std::optional<std::uint64_t> expected, std::uint64_t bound);
    bool walkFromRoot(Tree& tree, std::uint64_t root, std::optional<std::uint64_t> expected,
                      std::uint64_t leafKey);
    PageResult walkIntermediate(Tree& tree, std::span<const std::uint8_t> page, std::uint64_t ib,
                                unsigned depth, std::optional<std::uint64_t> expected,
                                std::uint64_t bound);
    PageResult walkBbtLeaf(std::span<const std::uint8_t> page, std::uint64_t ib,
                           std::optional<std::uint64_t> expected, std::uint64_t bound);
    PageResult walkNbtLeaf(std::span<const std::uint8_t> page, std::uint64_t ib,
                           std::optional<std::uint64_t> expected, std::uint64_t bound);

    platform::SourceFile& file_;
    PstTreeIndex& index_;
    const Layout& layout_;
    const platform::StopToken& stop_;
    platform::ScanObserver& observer_;
    NodePlacer placer_;
    Tree blocks_, nodes_;
    std::uint64_t pagesRead_ = 0;
};

}  // namespace velmarq::pst
