#include "tests/support/moved_leaf_page.h"

#include <optional>
#include <span>

#include "pst/core/endian.h"
#include "pst/ndb/bt_page.h"
#include "pst/ndb/header.h"
#include "tests/support/damage.h"

namespace velmarq::test {

namespace {

PlacedPage nodePageAt(std::uint64_t ib) {
    PlacedPage page;
    page.ib = ib;
    page.tree = BTree::Node;
    return page;
}

// A leaf page and what points to it: an entry of an intermediate page, or the header.
struct LeafPath {
    std::uint64_t leafIb = 0;
    std::optional<std::uint64_t> parentIb;  // none: the leaf is the root
    std::uint32_t parentSlot = 0;
    std::uint64_t key = 0;
};

std::span<const std::uint8_t> pageAt(const std::vector<std::uint8_t>& file,
                                     const pst::Layout& layout, std::uint64_t ib) {
    if (ib > file.size() || file.size() - ib < layout.page.size)
        fixtureMisuse("a node-tree page lies outside the file");
    return std::span(file).subspan(ib, layout.page.size);
}

bool listsBelow(const std::vector<std::uint8_t>& file, const pst::Layout& layout, std::uint64_t ib,
                std::uint32_t parent) {
    const auto page = pageAt(file, layout, ib);
    const auto trailer = pst::parseBtPageTrailer(layout, page, ib).value();
    for (std::uint32_t i = 0; i < trailer.cEnt; ++i)
        if (pst::parseNbtEntry(layout, page, i, ib).value().nidParent == parent)
            return true;
    return false;
}

// Depth-first from the page at ib; depth is bounded by the file's own few levels.
std::optional<LeafPath> findLeaf(const std::vector<std::uint8_t>& file, const pst::Layout& layout,
                                 std::uint64_t ib, std::uint32_t parent, unsigned depth) {
    if (depth > 8)
        fixtureMisuse("the node tree is deeper than a test file's");
    const auto page = pageAt(file, layout, ib);
    const auto trailer = pst::parseBtPageTrailer(layout, page, ib).value();
    if (trailer.cLevel == 0) {
        if (!listsBelow(file, layout, ib, parent))
            return std::nullopt;
        LeafPath leaf;
        leaf.leafIb = ib;
        return leaf;
    }
    for (std::uint32_t i = 0; i < trailer.cEnt; ++i) {
        const pst::BtEntry entry = pst::parseBtEntry(layout, page, i, ib).value();
        auto found = findLeaf(file, layout, entry.ib, parent, depth + 1);
        if (found && !found->parentIb) {
            found->parentIb = ib;
            found->parentSlot = i;
            found->key = entry.btkey;
        }
        if (found)
            return found;
    }
    return std::nullopt;
}

std::uint64_t pageBidAt(const std::vector<std::uint8_t>& file, const pst::Layout& layout,
                        std::uint64_t ib) {
    return pst::parseBtPageTrailer(layout, pageAt(file, layout, ib), ib).value().bid;
}

}  // namespace

void SetPageBid(std::vector<std::uint8_t>& file, const pst::Layout& layout, std::uint64_t ib,
                std::uint64_t bid) {
    BuildMap map;
    map.layout = &layout;
    pageAt(file, layout, ib);
    pst::storeIdLe(file, ib + layout.page.bid, layout.idWidth, bid);
    refinishPage(file, map, ib);
}

LeafPageMove LeaveLeafPageFromBeforeMove(std::vector<std::uint8_t>& file, const pst::Layout& layout,
                                         std::uint32_t newParent, std::uint32_t oldParent) {
    BuildMap map;
    map.layout = &layout;
    const pst::PstHeader header = pst::parseHeader(layout, file).value();
    const std::optional<LeafPath> path = findLeaf(file, layout, header.nbtRootIb, newParent, 0);
    if (!path)
        fixtureMisuse("no leaf page lists a node below that folder");

    LeafPageMove move;
    move.staleIb = path->leafIb;
    move.staleBid = pageBidAt(file, layout, move.staleIb);
    // Page ids count up as blocks' do: far above the old one, so that it is plainly newer.
    move.liveBid = move.staleBid + 0x4000;
    const std::uint64_t size = layout.page.size;
    move.liveIb = (file.size() + size - 1) / size * size;
    plantCopy(file, map, nodePageAt(move.staleIb), move.liveIb);
    SetPageBid(file, layout, move.liveIb, move.liveBid);
    if (path->parentIb) {
        rewriteEntry(file, map, nodePageAt(*path->parentIb), path->parentSlot,
                     pst::BtEntry{path->key, move.liveBid, move.liveIb});
    } else {
        pst::storeIdLe(file, layout.header.nbtRootIb, layout.idWidth, move.liveIb);
    }

    const auto stale = pageAt(file, layout, move.staleIb);
    const auto trailer = pst::parseBtPageTrailer(layout, stale, move.staleIb).value();
    for (std::uint32_t i = 0; i < trailer.cEnt; ++i) {
        pst::NbtEntry entry = pst::parseNbtEntry(layout, stale, i, move.staleIb).value();
        if (entry.nidParent != newParent)
            continue;
        entry.nidParent = oldParent;
        rewriteEntry(file, map, nodePageAt(move.staleIb), i, entry);
        ++move.moved;
    }
    return move;
}

}  // namespace velmarq::test
