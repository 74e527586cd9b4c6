// B-trees laid out from sorted entries: levels, fill, first keys and child references, for both
// trees and every layout.
#include "store/pst/btree_layout.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <vector>

#include "tests/support/structure_checks.h"

namespace velmarq::store {
namespace {

using pst::Layout;

// Pages at 0x10000 and on, in the order they are asked for; each finished page is kept.
class RecordingPages : public BTreePageTarget {
  public:
    explicit RecordingPages(const Layout& layout) : layout_(layout) {}

    PageRef placePage() override {
        const PageRef at{nextBid_++, next_};
        next_ += layout_.page.size;
        return at;
    }
    void writePage(const LaidOutPage& page) override {
        order.push_back(page.at.ib);
        pages[page.at.ib] = {page.cLevel,
                             {page.keys.begin(), page.keys.end()},
                             {page.children.begin(), page.children.end()},
                             {page.bytes.begin(), page.bytes.end()}};
    }

    struct Page {
        std::uint8_t cLevel;
        std::vector<std::uint64_t> keys;
        std::vector<PageRef> children;
        std::vector<std::uint8_t> bytes;
    };
    std::map<std::uint64_t, Page> pages;
    std::vector<std::uint64_t> order;

  private:
    const Layout& layout_;
    std::uint64_t next_ = 0x10000;
    std::uint64_t nextBid_ = 1;
};

// Walks down from the root, checking what each page says against what was laid out; returns
// the leaf keys in order.
std::vector<std::uint64_t> walk(const Layout& layout, const RecordingPages& rec, PageRef at,
                                std::uint8_t ptype, int level) {
    const auto& page = rec.pages.at(at.ib);
    const test::PageCheck check = test::checkPage(layout, page.bytes, 0);
    EXPECT_TRUE(check.present && check.crcMatches);
    EXPECT_EQ(check.trailer.wSig, pst::ComputeSig(at.ib, at.bid));
    EXPECT_EQ(check.trailer.bid, at.bid);
    EXPECT_EQ(check.trailer.ptype, ptype);
    EXPECT_EQ(check.trailer.cEnt, page.keys.size());
    if (level >= 0) {
        EXPECT_EQ(check.trailer.cLevel, level);
    }
    if (page.cLevel == 0)
        return page.keys;
    std::vector<std::uint64_t> out;
    for (std::uint32_t i = 0; i < page.keys.size(); ++i) {
        auto e = pst::parseBtEntry(layout, page.bytes, i);
        EXPECT_TRUE(e);
        EXPECT_EQ(e->bid, page.children[i].bid);
        EXPECT_EQ(e->ib, page.children[i].ib);
        const auto below = walk(layout, rec, page.children[i], ptype, page.cLevel - 1);
        EXPECT_FALSE(below.empty());
        EXPECT_EQ(e->btkey, below.front()) << "an entry names its child's first key";
        out.insert(out.end(), below.begin(), below.end());
    }
    return out;
}

struct TreeCase {
    std::size_t entries;
    std::uint32_t maxPerPage;
    std::size_t pages;
    std::uint8_t rootLevel;
};

TEST(BTreeLayout, BlockTreeLevelsAndFill) {
    const std::uint32_t full = 0xFFFFFFFF;
    // Unicode: 20 block entries per leaf, 20 per intermediate page.
    const TreeCase cases[] = {{0, full, 1, 0},      {1, full, 1, 0},      {20, full, 1, 0},
                              {21, full, 3, 1},     {400, full, 21, 1},   {401, full, 24, 2},
                              {8001, full, 425, 3}, {10, 3, 4 + 2 + 1, 2}};
    for (const TreeCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.entries) + " entries, " + std::to_string(c.maxPerPage));
        std::vector<pst::BbtEntry> entries;
        for (std::size_t i = 0; i < c.entries; ++i)
            entries.push_back({4 * (i + 1), 0x4800 + 64 * i, 100, 2});
        RecordingPages rec(Layout::unicode());
        const PageRef root = layOutBlockTree(Layout::unicode(), entries, c.maxPerPage, rec);
        EXPECT_EQ(rec.pages.size(), c.pages);
        EXPECT_EQ(rec.order.back(), root.ib) << "the root comes last";
        EXPECT_EQ(rec.pages.at(root.ib).cLevel, c.rootLevel);
        std::vector<std::uint64_t> expected;
        for (const auto& e : entries)
            expected.push_back(e.bid);
        EXPECT_EQ(walk(Layout::unicode(), rec, root, pst::kPtypeBbt, c.rootLevel), expected);
        // Leaves come first, in key order, each full but the last.
        for (std::size_t i = 0; i < rec.order.size(); ++i) {
            const auto& page = rec.pages.at(rec.order[i]);
            const test::PageCheck check = test::checkPage(Layout::unicode(), page.bytes, 0);
            if (page.cLevel == 0) {
                EXPECT_EQ(check.trailer.cEntMax, Layout::unicode().bbtLeafMax);
                EXPECT_EQ(check.trailer.cbEnt, Layout::unicode().bbtEntrySize);
            } else {
                EXPECT_EQ(check.trailer.cEntMax, Layout::unicode().btEntryMax);
            }
        }
        if (c.entries > 0) {
            auto first = pst::parseBbtEntry(Layout::unicode(), rec.pages.at(rec.order[0]).bytes, 0);
            ASSERT_TRUE(first);
            EXPECT_EQ(first->ib, entries[0].ib);
            EXPECT_EQ(first->cb, entries[0].cb);
            EXPECT_EQ(first->cRef, entries[0].cRef);
        }
    }
}

TEST(BTreeLayout, NodeTreeInEveryLayout) {
    for (const Layout* layout : {&Layout::ansi(), &Layout::unicode(), &Layout::unicode4k()}) {
        SCOPED_TRACE(pst::layoutName(layout->kind));
        std::vector<pst::NbtEntry> entries;
        for (std::uint64_t i = 0; i < 3000; ++i)
            entries.push_back({0x21 + 32 * i, 4 * (i + 1), i % 2 ? 0 : 4 * (i + 2), 0x122});
        RecordingPages rec(*layout);
        const PageRef root = layOutNodeTree(*layout, entries, 0xFFFFFFFF, rec);
        std::vector<std::uint64_t> expected;
        for (const auto& e : entries)
            expected.push_back(e.nid);
        EXPECT_EQ(walk(*layout, rec, root, pst::kPtypeNbt, -1), expected);
        const std::size_t leaves = (entries.size() + layout->nbtLeafMax - 1) / layout->nbtLeafMax;
        std::size_t leafPages = 0;
        for (const auto& [ib, page] : rec.pages)
            leafPages += page.cLevel == 0;
        EXPECT_EQ(leafPages, leaves);
        auto last = pst::parseNbtEntry(
            *layout, rec.pages.at(rec.order[leaves - 1]).bytes,
            static_cast<std::uint32_t>((entries.size() - 1) % layout->nbtLeafMax));
        ASSERT_TRUE(last);
        EXPECT_EQ(last->nid, entries.back().nid);
        EXPECT_EQ(last->bidSub, entries.back().bidSub);
        EXPECT_EQ(last->nidParent, 0x122u);
    }
    RecordingPages rec(Layout::unicode());
    EXPECT_THROW(layOutNodeTree(Layout::unicode(), {}, 1, rec), std::invalid_argument);
}

}  // namespace
}  // namespace velmarq::store
