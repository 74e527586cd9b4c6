#include "store/pst/btree_layout.h"

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <vector>

namespace velmarq::store {

namespace {

// A page of the level below, as an entry of the level above names it.
struct ChildPage {
    std::uint64_t firstKey;
    PageRef at;
};

class TreeLayout {
  public:
    TreeLayout(const pst::Layout& layout, std::uint8_t ptype, std::uint32_t maxEntriesPerPage,
               BTreePageTarget& target)
        : layout_(layout), ptype_(ptype), target_(target), page_(layout.page.size) {
        if (maxEntriesPerPage < 2)  // one entry per page would never meet in a root
            throw std::invalid_argument("B-tree pages need room for two entries at least");
        maxEntries_ = maxEntriesPerPage;
    }

    // count leaf entries; key(i) and encode(page, slot, i) give entry i.
    PageRef layOut(
        std::size_t count, const std::function<std::uint64_t(std::size_t)>& key,
        const std::function<void(std::span<std::uint8_t>, std::uint32_t, std::size_t)>& encode) {
        const bool blockTree = ptype_ == pst::kPtypeBbt;
        const std::uint32_t leafMax = blockTree ? layout_.bbtLeafMax : layout_.nbtLeafMax;
        const std::uint32_t leafSize = blockTree ? layout_.bbtEntrySize : layout_.nbtEntrySize;
        const std::size_t perLeaf = std::min(maxEntries_, leafMax);

        std::vector<ChildPage> level;
        std::size_t first = 0;
        do {
            const std::size_t n = std::min(perLeaf, count - first);
            keys_.clear();
            for (std::size_t i = 0; i < n; ++i)
                keys_.push_back(key(first + i));
            const PageRef at = emit(0, leafMax, leafSize, {},
                                    [&](std::uint32_t slot) { encode(page_, slot, first + slot); });
            level.push_back({keys_.empty() ? 0 : keys_.front(), at});
            first += n;
        } while (first < count);

        const std::size_t perIntermediate = std::min(maxEntries_, layout_.btEntryMax);
        for (std::uint8_t cLevel = 1; level.size() > 1; ++cLevel) {
            std::vector<ChildPage> above;
            for (std::size_t i = 0; i < level.size(); i += perIntermediate) {
                const std::size_t n = std::min(perIntermediate, level.size() - i);
                const std::span<const ChildPage> group(level.data() + i, n);
                keys_.clear();
                children_.clear();
                for (const ChildPage& c : group) {
                    keys_.push_back(c.firstKey);
                    children_.push_back(c.at);
                }
                const PageRef at = emit(
                    cLevel, layout_.btEntryMax, layout_.btEntrySize, children_,
                    [&](std::uint32_t slot) {
                        pst::encodeBtEntry(layout_, page_, slot,
                                           {keys_[slot], children_[slot].bid, children_[slot].ib});
                    });
                above.push_back({group.front().firstKey, at});
            }
            level = std::move(above);
        }
        return level.front().at;
    }

  private:
    PageRef emit(std::uint8_t cLevel, std::uint32_t cEntMax, std::uint32_t cbEnt,
                 std::span<const PageRef> children,
                 const std::function<void(std::uint32_t)>& fillSlot) {
        const PageRef at = target_.placePage();
        std::fill(page_.begin(), page_.end(), std::uint8_t{0});
        for (std::uint32_t slot = 0; slot < keys_.size(); ++slot)
            fillSlot(slot);
        pst::BtPageTrailer trailer;
        trailer.cEnt = static_cast<std::uint16_t>(keys_.size());
        trailer.cEntMax = static_cast<std::uint16_t>(cEntMax);
        trailer.cbEnt = static_cast<std::uint8_t>(cbEnt);
        trailer.cLevel = cLevel;
        trailer.ptype = ptype_;
        trailer.ptypeRepeat = ptype_;
        trailer.bid = at.bid;
        pst::finishBtPage(layout_, page_, at.ib, trailer);
        target_.writePage({ptype_, cLevel, at, keys_, children, page_});
        return at;
    }

    const pst::Layout& layout_;
    std::uint8_t ptype_;
    BTreePageTarget& target_;
    std::uint32_t maxEntries_ = 0;
    std::vector<std::uint8_t> page_;
    std::vector<std::uint64_t> keys_;
    std::vector<PageRef> children_;
};

}  // namespace

PageRef layOutBlockTree(const pst::Layout& layout, std::span<const pst::BbtEntry> entries,
                        std::uint32_t maxEntriesPerPage, BTreePageTarget& target) {
    return layOutBlockTree(
        layout, entries.size(), [&](std::size_t i) { return entries[i]; }, maxEntriesPerPage,
        target);
}

PageRef layOutBlockTree(const pst::Layout& layout, std::size_t count,
                        const std::function<pst::BbtEntry(std::size_t)>& entryAt,
                        std::uint32_t maxEntriesPerPage, BTreePageTarget& target) {
    TreeLayout tree(layout, pst::kPtypeBbt, maxEntriesPerPage, target);
    return tree.layOut(
        count, [&](std::size_t i) { return entryAt(i).bid; },
        [&](std::span<std::uint8_t> page, std::uint32_t slot, std::size_t i) {
            pst::encodeBbtEntry(layout, page, slot, entryAt(i));
        });
}

PageRef layOutNodeTree(const pst::Layout& layout, std::span<const pst::NbtEntry> entries,
                       std::uint32_t maxEntriesPerPage, BTreePageTarget& target) {
    TreeLayout tree(layout, pst::kPtypeNbt, maxEntriesPerPage, target);
    return tree.layOut(
        entries.size(), [&](std::size_t i) { return entries[i].nid; },
        [&](std::span<std::uint8_t> page, std::uint32_t slot, std::size_t i) {
            pst::encodeNbtEntry(layout, page, slot, entries[i]);
        });
}

}  // namespace velmarq::store
