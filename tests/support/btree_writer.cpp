#include "tests/support/btree_writer.h"

#include <algorithm>

#include "pst/ndb/bt_page.h"

namespace velmarq::test {

BTreeWriter::BTreeWriter(const pst::Layout& layout, std::vector<std::uint8_t>& file, BuildMap& map,
                         std::uint32_t maxEntriesPerPage)
    : layout_(layout), file_(file), map_(map), maxEntriesPerPage_(maxEntriesPerPage) {
    // With one entry per intermediate page the levels would never meet in a root.
    if (maxEntriesPerPage < 2)
        fixtureMisuse("B-tree pages need room for two entries at least");
}

std::size_t BTreeWriter::write(const BTreeLeaves& leaves) {
    const bool blockTree = leaves.tree == BTree::Block;
    // cEntMax of a leaf is the layout's capacity even when fewer entries are used per page:
    // format detection and the scans recognise leaf pages by it.
    const std::uint32_t leafMax = blockTree ? layout_.bbtLeafMax : layout_.nbtLeafMax;
    const std::uint32_t leafEntrySize = blockTree ? layout_.bbtEntrySize : layout_.nbtEntrySize;
    const std::size_t perLeaf = std::min(maxEntriesPerPage_, leafMax);

    std::vector<std::size_t> level;
    std::size_t first = 0;
    do {
        const std::size_t count = std::min(perLeaf, leaves.keys.size() - first);
        const std::vector<std::uint64_t> keys(leaves.keys.begin() + first,
                                              leaves.keys.begin() + first + count);
        level.push_back(appendPage(leaves.tree, 0, leafMax, leafEntrySize, keys,
                                   [&](std::span<std::uint8_t> page, std::uint32_t slot) {
                                       leaves.writeEntry(page, slot, first + slot);
                                   }));
        first += count;
    } while (first < leaves.keys.size());

    const std::size_t perIntermediate = std::min(maxEntriesPerPage_, layout_.btEntryMax);
    for (std::uint8_t cLevel = 1; level.size() > 1; ++cLevel) {
        std::vector<std::size_t> above;
        for (std::size_t i = 0; i < level.size(); i += perIntermediate) {
            const std::vector<std::size_t> children(
                level.begin() + i, level.begin() + std::min(i + perIntermediate, level.size()));
            std::vector<std::uint64_t> keys;
            for (std::size_t child : children)
                keys.push_back(map_.pages[child].keys.front());
            const std::size_t index = appendPage(
                leaves.tree, cLevel, layout_.btEntryMax, layout_.btEntrySize, keys,
                [&](std::span<std::uint8_t> page, std::uint32_t slot) {
                    const PlacedPage& child = map_.pages[children[slot]];
                    pst::encodeBtEntry(layout_, page, slot, {keys[slot], child.bid, child.ib});
                });
            map_.pages[index].children = children;
            for (std::size_t child : children)
                map_.pages[child].parent = index;
            above.push_back(index);
        }
        level = std::move(above);
    }
    return level.front();
}

std::size_t BTreeWriter::appendPage(
    BTree tree, std::uint8_t cLevel, std::uint32_t cEntMax, std::uint32_t cbEnt,
    std::vector<std::uint64_t> keys,
    const std::function<void(std::span<std::uint8_t>, std::uint32_t)>& fill) {
    const std::uint64_t pageSize = layout_.page.size;
    const std::uint64_t ib = (file_.size() + pageSize - 1) / pageSize * pageSize;
    file_.resize(ib + pageSize);
    const std::span<std::uint8_t> page(file_.data() + ib, pageSize);
    for (std::uint32_t slot = 0; slot < keys.size(); ++slot)
        fill(page, slot);

    pst::BtPageTrailer trailer;
    trailer.cEnt = static_cast<std::uint16_t>(keys.size());
    trailer.cEntMax = static_cast<std::uint16_t>(cEntMax);
    trailer.cbEnt = static_cast<std::uint8_t>(cbEnt);
    trailer.cLevel = cLevel;
    trailer.ptype = tree == BTree::Block ? pst::kPtypeBbt : pst::kPtypeNbt;
    trailer.ptypeRepeat = trailer.ptype;
    trailer.bid = nextPageBid_++;
    pst::finishBtPage(layout_, page, ib, trailer);

    map_.pages.push_back({trailer.bid, ib, tree, cLevel, std::move(keys), {}, kNoPage});
    return map_.pages.size() - 1;
}

}  // namespace velmarq::test
