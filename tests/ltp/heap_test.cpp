// The heap-on-node and the BTree-on-heap: what the writers lay out reads back, and every offset a
// damaged page can hold is refused before it is used.
#include "pst/ltp/heap.h"

#include <gtest/gtest.h>

#include "pst/core/endian.h"
#include "pst/ltp/bth.h"
#include "pst/ltp/heap_writer.h"
#include "pst/ltp/resolve_hnid.h"
#include "tests/ltp/fake_value_source.h"
#include "tests/support/test_bytes.h"

namespace velmarq::pst {
namespace {

// Gives each page its own nonzero second field: page 0 gets 0x10000, page 1 gets 0x20000. The heap
// hands out views into the resulting pages, so a caller has to keep the returned vector alive
// while it uses the heap.
std::vector<HeapPage> asPages(const std::vector<std::vector<std::uint8_t>>& bytes) {
    std::vector<HeapPage> pages;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        pages.push_back({bytes[i], 0x10000 * (i + 1)});
    return pages;
}

// Copies a view into a vector, because a span has no equality operator for EXPECT_EQ to use.
std::vector<std::uint8_t> asVector(std::span<const std::uint8_t> s) {
    return {s.begin(), s.end()};
}

TEST(HeapOnNode, WriterAndReaderRoundTripOverManyPages) {
    for (const Layout* layout : {&Layout::ansi(), &Layout::unicode(), &Layout::unicode4k()}) {
        HeapBuilder builder(*layout, kClientSigProperty);
        std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>> items;
        // Two items of 3,500 bytes fill a page: 24 items reach past page 8, the first with a
        // bitmap header.
        for (std::uint32_t i = 0; i < 24; ++i) {
            // Each size and seed differs, so an item returned under another's id fails the
            // comparison. Item 5 is empty: it must still get an id of its own and read back as
            // zero bytes.
            auto bytes = test::noise(i == 5 ? 0 : 3500 - i, i);
            items.emplace_back(builder.allocate(bytes), bytes);
        }
        // The root can only be named once the item is allocated, and it must be set before pages()
        // lays the heap out.
        builder.setUserRoot(items[0].first);
        const auto pages = asPages(builder.pages());
        // The 23 items that are not empty go two to a page, which makes 12 pages; the checks below
        // index page 8, so the test stops here if there are too few.
        ASSERT_GE(pages.size(), 10u);
        for (const auto& p : pages)
            EXPECT_LE(p.bytes.size(), builder.pageCapacity());
        auto heap = HeapOnNode::open(pages, hidBlockShift(*layout));
        ASSERT_TRUE(heap);
        EXPECT_EQ(heap->clientSig(), kClientSigProperty);
        EXPECT_EQ(heap->hidUserRoot(), items[0].first);
        for (const auto& [hid, bytes] : items) {
            auto item = heap->item(hid);
            ASSERT_TRUE(item) << std::hex << hid;
            EXPECT_EQ(asVector(*item), bytes) << std::hex << hid;
        }
        // Page 8 holds items 17 and 18, 3483 + 3482 = 6965 bytes. The odd total means the writer
        // has to pad before the page map to keep its offset even.
        EXPECT_EQ(loadLe<std::uint16_t>(pages[8].bytes.data()) % 2, 0) << "ibHnpm is even";
        // Items 0-23 but the empty one go two to a page: item 17 opens page 8.
        EXPECT_EQ(hidPageOf(items[17].first, hidBlockShift(*layout)), 8u);
        // Addresses are compared, not contents: the item has to be a view into the page itself,
        // starting right behind the larger header that page 8 carries. Sixteen non-empty items
        // come before item 17, and 16 / 2 = 8.
        EXPECT_EQ((*heap->item(items[17].first)).data(), pages[8].bytes.data() + kHnBitmapHdrSize)
            << "page 8 begins with an HNBITMAPHDR";
    }
}

// In 4 KB-page files a heap id's page is bits 19 and up and its allocation index bits 5 to 18; in
// the other layouts the page starts at bit 16. The writer lays ids out so, and the reader finds an
// allocation of page 1 by them (read with the other split, the id names page 8).
TEST(HeapOnNode, HeapIdsSplitByLayout) {
    struct Case {
        const Layout* layout;
        std::uint32_t page1Item1;
    };
    // Both ids name page 1, allocation 1. The index sits at bit 5 and gives 0x20 in either layout;
    // the page gives 1 << 16 = 0x10000 in one and 1 << 19 = 0x80000 in the other.
    for (const Case& c : {Case{&Layout::unicode(), 0x10020}, Case{&Layout::unicode4k(), 0x80020}}) {
        HeapBuilder builder(*c.layout, kClientSigProperty);
        const auto first = test::noise(3500, 1);
        const auto second = test::noise(3500, 2);
        const auto third = test::noise(3500, 3);
        builder.allocate(first);
        builder.allocate(second);
        // Two items of 3500 bytes leave no room for a third, so this one opens page 1 and becomes
        // its first allocation. Allocation numbers start at 1, not 0.
        const std::uint32_t hid = builder.allocate(third);
        EXPECT_EQ(hid, c.page1Item1) << layoutName(c.layout->kind);
        const auto pages = asPages(builder.pages());
        ASSERT_EQ(pages.size(), 2u);
        auto heap = HeapOnNode::open(pages, hidBlockShift(*c.layout));
        ASSERT_TRUE(heap);
        // Looked up by the expected constant rather than by the writer's result, so the reader is
        // tested on its own and cannot agree with the writer on a wrong split.
        auto item = heap->item(c.page1Item1);
        ASSERT_TRUE(item) << item.error().describe();
        EXPECT_EQ(asVector(*item), third);
    }
    // An index above 11 bits belongs to the index in 4 KB-page files, to the page elsewhere.
    EXPECT_EQ(hidIndexOf(0x10000 | 0x20, kHidBlockShift4k), 0x801u);
    // 0x10020 >> 5 is 0x801: with the 4 KB split, bit 16 is still part of the index and nothing is
    // left for the page number. With the other split the same bit is page 1.
    EXPECT_EQ(hidPageOf(0x10000 | 0x20, kHidBlockShift4k), 0u);
    EXPECT_EQ(hidPageOf(0x10000 | 0x20, kHidBlockShift), 1u);
}

// A page with one allocation of 6 bytes (at 12..18) and a page map at 18: ibHnpm, then cAlloc,
// cFree and rgibAlloc {12, 18}.
std::vector<std::uint8_t> onePage() {
    // 18 bytes of header and allocation, 4 for the two counts and 4 for two rgibAlloc entries: 26
    // in all. The vector starts zeroed, so fields not stored below, cFree at 20 among them, read
    // as 0.
    std::vector<std::uint8_t> p(18 + 4 + 4);
    storeLe<std::uint16_t>(p, 0, 18);
    p[2] = kHnSig;
    p[3] = kClientSigProperty;
    // The user root is 0x20, allocation 1 of page 0, which is the one allocation here.
    storeLe<std::uint32_t>(p, 4, 0x20);
    for (int i = 0; i < 6; ++i)
        p[12 + i] = static_cast<std::uint8_t>(0xA0 + i);
    storeLe<std::uint16_t>(p, 18, 1);
    storeLe<std::uint16_t>(p, 22, 12);
    // One allocation needs two entries, since an allocation ends where the next entry begins: 18 -
    // 12 = 6 bytes. The last end equals ibHnpm, the furthest an allocation may reach.
    storeLe<std::uint16_t>(p, 24, 18);
    return p;
}

// Every way a heap id or its page can be wrong, and the code that says so.
TEST(HeapOnNode, HeapIdsAreCheckedAgainstTheirPage) {
    struct Case {
        const char* what;
        std::uint32_t hid;
        // A plain function pointer is enough because none of the lambdas captures anything. Both
        // pages are passed so that a case can damage either one.
        void (*damage)(std::vector<std::uint8_t>& page0, std::vector<std::uint8_t>& page1);
        // nullopt means the lookup must succeed, and then size is compared; with an error set,
        // size is not looked at.
        std::optional<ErrorCode> error;
        std::size_t size;
    };
    const auto none = [](std::vector<std::uint8_t>&, std::vector<std::uint8_t>&) {};
    // The low five bits of a heap id must be 0: 0x2F leaves 0x0F and 0x30 leaves 0x10, so both are
    // refused. 0x20020 asks for page 2 of two pages, numbered 0 and 1, and 0x40 for allocation 2
    // where the map has one. An ibHnpm of 23 needs bytes 23 to 26 for the counts, but the page
    // ends after byte 25. Cutting the page to 25 bytes leaves the counts whole and splits the
    // second entry, at 24. Start and end both 18 is a valid empty allocation.
    const Case cases[] = {
        {"allocation 1 of page 0", 0x20, none, std::nullopt, 6},
        {"allocation 1 of page 1", 0x10020, none, std::nullopt, 6},
        {"hid 0", 0, none, ErrorCode::HidBadIndex, 0},
        {"a sub-node nid", 0x2F, none, ErrorCode::HnidNotHid, 0},
        {"NID type 0x10: not a heap id", 0x30, none, ErrorCode::HnidNotHid, 0},
        {"page beyond the pages", 0x20020, none, ErrorCode::HnPageMissing, 0},
        {"an unread page", 0x10020, [](auto&, auto& p1) { p1.clear(); }, ErrorCode::HnPageMissing,
         0},
        {"ibHnpm 0", 0x20, [](auto& p0, auto&) { storeLe<std::uint16_t>(p0, 0, 0); },
         ErrorCode::HnHdrBadIbHnpm, 0},
        {"ibHnpm inside the HNHDR", 0x20, [](auto& p0, auto&) { storeLe<std::uint16_t>(p0, 0, 8); },
         ErrorCode::HnHdrBadIbHnpm, 0},
        {"ibHnpm above 0x7FFF", 0x20,
         [](auto& p0, auto&) { storeLe<std::uint16_t>(p0, 0, 0xFFF0); }, ErrorCode::HnHdrBadIbHnpm,
         0},
        {"ibHnpm leaving no room for the counts", 0x20,
         [](auto& p0, auto&) { storeLe<std::uint16_t>(p0, 0, 23); }, ErrorCode::HnHdrBadIbHnpm, 0},
        {"rgibAlloc entry cut by the page end", 0x20, [](auto& p0, auto&) { p0.resize(25); },
         ErrorCode::HidBadIndex, 0},
        {"an index beyond the map", 0x40, none, ErrorCode::HidBadIndex, 0},
        {"start above end", 0x20, [](auto& p0, auto&) { storeLe<std::uint16_t>(p0, 22, 19); },
         ErrorCode::HnAllocBadRange, 0},
        {"end past the page map", 0x20, [](auto& p0, auto&) { storeLe<std::uint16_t>(p0, 24, 19); },
         ErrorCode::HnAllocBadRange, 0},
        {"an empty allocation", 0x20, [](auto& p0, auto&) { storeLe<std::uint16_t>(p0, 22, 18); },
         std::nullopt, 0},
    };
    for (const Case& c : cases) {
        // Built anew for each case, so one case's damage does not reach the next.
        auto p0 = onePage();
        auto p1 = onePage();
        storeLe<std::uint16_t>(p1, 0, 18);  // HNPAGEHDR: the same map works on page 1
        c.damage(p0, p1);
        const std::vector<HeapPage> pages{{p0, 0}, {p1, 0x200}};
        auto heap = HeapOnNode::open(pages);
        // Opening succeeds whatever the damage, even with page 0's ibHnpm set to 0: the page map
        // is checked when an item is looked up, not by open().
        ASSERT_TRUE(heap) << c.what;
        auto item = heap->item(c.hid);
        // Stops the test on a mismatch, because the branches below read either the error or the
        // value and need the matching one to be there.
        ASSERT_EQ(item.has_value(), !c.error.has_value()) << c.what;
        if (c.error) {
            EXPECT_EQ(item.error().code, *c.error) << c.what;
        } else {
            EXPECT_EQ(item->size(), c.size) << c.what;
        }
    }
}

TEST(HeapOnNode, Page0MustHoldTheFieldsReadFromIt) {
    struct Case {
        std::size_t size;
        std::uint8_t sig;
        std::optional<ErrorCode> error;
    };
    // The fields read on opening are ibHnpm (2 bytes), the signature (1), the client signature (1)
    // and the user root (4), so 8 bytes are enough and 7 cut the root. A page of 0 bytes counts as
    // missing, not as short. With a full page, a wrong signature byte is the sole cause of
    // failure.
    const Case cases[] = {{26, kHnSig, std::nullopt},
                          {8, kHnSig, std::nullopt},
                          {7, kHnSig, ErrorCode::ShortBuffer},
                          {0, kHnSig, ErrorCode::HnPageMissing},
                          {26, 0xEB, ErrorCode::HnHdrBadSig}};
    for (const Case& c : cases) {
        auto p0 = onePage();
        // Set before the resize, because byte 2 no longer exists once the page is cut to 0 bytes.
        p0[2] = c.sig;
        p0.resize(c.size);
        const std::vector<HeapPage> pages{{p0, 0}};
        auto heap = HeapOnNode::open(pages);
        ASSERT_EQ(heap.has_value(), !c.error.has_value()) << c.size;
        if (c.error) {
            EXPECT_EQ(heap.error().code, *c.error);
        }
    }
}

// Builds records with ascending keys 0, 3, 6 and so on. A key size other than 2 is written as 4
// bytes, so cbKey has to be 2 or 4. With 2-byte keys the order holds while i * 3 fits 16 bits, up
// to i = 21845; the largest such case here, 9000 records, ends at key 26997.
std::vector<std::uint8_t> sortedRecords(std::uint32_t count, std::uint8_t cbKey,
                                        std::uint8_t cbEnt) {
    std::vector<std::uint8_t> out(count * (cbKey + cbEnt));
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t at = i * (cbKey + cbEnt);
        if (cbKey == 2)
            storeLe<std::uint16_t>(out, at, static_cast<std::uint16_t>(i * 3));
        else
            storeLe<std::uint32_t>(out, at, i * 3);
        // The filler depends on both the record and the byte's place, so records that are swapped
        // or shifted show up in the byte comparison.
        for (std::size_t k = cbKey; k < std::size_t{cbKey} + cbEnt; ++k)
            out[at + k] = static_cast<std::uint8_t>(i + k);
    }
    return out;
}

// One level, several levels, none (an empty tree): every record comes back in key order.
TEST(Bth, WriterAndReaderRoundTripAtEveryDepth) {
    struct Case {
        std::uint32_t count;
        std::uint8_t cbKey, cbEnt;
        std::uint32_t fanout;
        std::uint8_t levels;
    };
    // A fanout caps the records per node at each level: 40 records at 4 make 10 leaves, then 3
    // index nodes, then 1 root, so 2 levels above the leaves; 100 at 3 go 34, 12, 4, 2, 1, so 4. A
    // fanout of 0 leaves the node size to the writer: 300 records of 6 bytes stay in one item,
    // while 1000 of 8 bytes need an index.
    const Case cases[] = {{0, 2, 6, 0, 0},    {30, 2, 6, 0, 0},   {1000, 2, 6, 0, 1},
                          {40, 2, 6, 4, 2},   {100, 4, 4, 3, 4},  {300, 4, 2, 0, 0},
                          {3000, 4, 4, 0, 1}, {9000, 2, 6, 20, 3}};
    for (const Case& c : cases) {
        HeapBuilder builder(Layout::unicode(), kClientSigProperty);
        const auto records = sortedRecords(c.count, c.cbKey, c.cbEnt);
        // The id returned is that of the tree's header, not of its root node, and is what readBth
        // takes below.
        const std::uint32_t hid = writeBth(builder, c.cbKey, c.cbEnt, records, c.fanout);
        builder.setUserRoot(hid);
        const auto pages = asPages(builder.pages());
        auto heap = HeapOnNode::open(pages);
        ASSERT_TRUE(heap);
        auto bth = readBth(*heap, hid, {c.cbKey, c.cbEnt});
        ASSERT_TRUE(bth) << c.count;
        EXPECT_EQ(bth->levels, c.levels) << c.count << " fanout " << c.fanout;
        EXPECT_FALSE(bth->partial);
        std::vector<std::uint8_t> back;
        // Joining the records in the order read and comparing them with the input catches lost,
        // repeated and reordered ones at once.
        for (auto r : bth->records)
            back.insert(back.end(), r.begin(), r.end());
        EXPECT_EQ(back, records) << c.count << " fanout " << c.fanout;
    }
}

// A heap with a BTHHEADER at 0x20 and its root at 0x40, both written by hand.
struct HandBth {
    std::vector<std::uint8_t> header;
    std::vector<std::uint8_t> root;
    std::vector<std::uint8_t> leaf;  // at 0x60
    // The ids are fixed by the order of allocation: header 0x20, root 0x40, leaf 0x60. The cases
    // write these numbers into their headers and index records, so the three calls must keep their
    // order.
    Expected<BthRecords> read(BthShape shape = {2, 6}) {
        HeapBuilder builder(Layout::unicode(), kClientSigProperty);
        builder.allocate(header);
        builder.allocate(root);
        builder.allocate(leaf);
        // Stored in the member rather than a local, so the page bytes outlive this call and
        // whatever the result views in them stays valid.
        pages = asPages(builder.pages());
        auto heap = HeapOnNode::open(pages);
        if (!heap)
            return heap.error();
        return readBth(*heap, 0x20, shape);
    }
    std::vector<HeapPage> pages;
};

TEST(Bth, DamagedHeadersAndIndexes) {
    const auto leafRecords = sortedRecords(3, 2, 6);
    // Index records: key 2 bytes, then a heap id.
    auto index = [](std::initializer_list<std::uint32_t> hids) {
        std::vector<std::uint8_t> out;
        // Each record is 6 bytes: a zero key, then 4 bytes of room into which the id is stored
        // little-endian. The keys are all 0, so these cases do not depend on key order.
        for (std::uint32_t h : hids) {
            out.insert(out.end(), {0, 0});
            out.resize(out.size() + 4);
            storeLe<std::uint32_t>(out, out.size() - 4, h);
        }
        return out;
    };
    struct Case {
        const char* what;
        std::vector<std::uint8_t> header;
        std::vector<std::uint8_t> root;
        std::optional<ErrorCode> error;
        std::size_t records;
        bool partial;
    };
    // Type 0xB5, key size 2, entry size 6, 0 index levels, then root id 0x40 in four little-endian
    // bytes.
    const std::vector<std::uint8_t> ok{0xB5, 2, 6, 0, 0x40, 0, 0, 0};
    // A bad header or root id is an error, while trouble below the root gives the records that
    // were reached, with partial set. An item already visited is not read again: index {0x60,
    // 0x60} yields the leaf's 3 records once, not 6, and an index naming itself ends instead of
    // looping. The cut leaf has 23 bytes, so two whole records of 8 remain; that alone does not
    // set partial. 0xE0 is allocation 7 of a page with three.
    const Case cases[] = {
        {"one level", ok, leafRecords, std::nullopt, 3, false},
        {"header item of 7 bytes",
         {0xB5, 2, 6, 0, 0x40, 0, 0},
         leafRecords,
         ErrorCode::ShortBuffer,
         0,
         false},
        {"bType",
         {0xB4, 2, 6, 0, 0x40, 0, 0, 0},
         leafRecords,
         ErrorCode::BthHeaderBadType,
         0,
         false},
        {"levels beyond any heap",
         {0xB5, 2, 6, 9, 0x40, 0, 0, 0},
         leafRecords,
         ErrorCode::BthHeaderBadLevels,
         0,
         false},
        {"hidRoot 0: empty", {0xB5, 2, 6, 0, 0, 0, 0, 0}, leafRecords, std::nullopt, 0, false},
        {"hidRoot names nothing",
         {0xB5, 2, 6, 0, 0xE0, 0, 0, 0},
         leafRecords,
         ErrorCode::HidBadIndex,
         0,
         false},
        {"a record cut short",
         ok,
         {leafRecords.begin(), leafRecords.end() - 1},
         std::nullopt,
         2,
         false},
        {"two levels", {0xB5, 2, 6, 1, 0x40, 0, 0, 0}, index({0x60, 0x60}), std::nullopt, 3, true},
        {"an index naming itself",
         {0xB5, 2, 6, 1, 0x40, 0, 0, 0},
         index({0x40}),
         std::nullopt,
         0,
         true},
        {"an index naming itself and a leaf",
         {0xB5, 2, 6, 1, 0x40, 0, 0, 0},
         index({0x40, 0x60}),
         std::nullopt,
         3,
         true},
        {"an index naming nothing",
         {0xB5, 2, 6, 1, 0x40, 0, 0, 0},
         index({0x2000, 0x60}),
         std::nullopt,
         3,
         true},
    };
    for (const Case& c : cases) {
        HandBth h{c.header, c.root, leafRecords, {}};
        // Uses the default shape of 2-byte keys and 6-byte entries, which matches both leafRecords
        // and the headers above.
        auto bth = h.read();
        ASSERT_EQ(bth.has_value(), !c.error.has_value()) << c.what;
        if (c.error) {
            EXPECT_EQ(bth.error().code, *c.error) << c.what;
            continue;
        }
        EXPECT_EQ(bth->records.size(), c.records) << c.what;
        EXPECT_EQ(bth->partial, c.partial) << c.what;
    }
}

}  // namespace
}  // namespace velmarq::pst

namespace velmarq::pst {
namespace {

// The HNID classes: a heap id gives a view into its page, a sub-node's nid the sub-node's data,
// owned by the range (and shared with the node's cache).
TEST(ResolveHnid, HeapIdsAndSubnodesInOneTable) {
    struct Case {
        const char* what;
        std::uint32_t hnid;
        std::optional<ErrorCode> error;
        std::size_t size;
        bool owned;
    };
    // The low five bits choose the path. 0x20, 0x60 and 0 leave 0 there and go to the heap, where
    // 0x60 asks for allocation 3 of one and 0 has no allocation index. 0x802F, 0x8021 and 0x804F
    // leave 0x0F or 0x01 and go to the sub-nodes.
    const Case cases[] = {
        {"a heap id", 0x20, std::nullopt, 6, false},
        {"a sub-node (type 0x0F)", 0x802F, std::nullopt, 5, true},
        {"a sub-node (type 0x01)", 0x8021, std::nullopt, 3, true},
        {"a missing sub-node", 0x804F, ErrorCode::SubnodeMissing, 0, false},
        {"a heap id naming nothing", 0x60, ErrorCode::HidBadIndex, 0, false},
        {"0", 0, ErrorCode::HidBadIndex, 0, false},
    };
    const std::vector<HeapPage> pages{{onePage(), 0}};
    auto heap = HeapOnNode::open(pages);
    ASSERT_TRUE(heap);
    test::FakeValueSource values;
    // The sizes 5 and 3 differ from each other and from the heap item's 6, so the size alone shows
    // where a value came from.
    values.subnodes[0x802F] = test::noise(5, 1);
    values.subnodes[0x8021] = test::noise(3, 2);
    for (const Case& c : cases) {
        auto range = ResolveHnid(*heap, values, c.hnid);
        ASSERT_EQ(range.has_value(), !c.error.has_value()) << c.what;
        if (c.error) {
            EXPECT_EQ(range.error().code, *c.error) << c.what;
            continue;
        }
        EXPECT_EQ(range->bytes.size(), c.size) << c.what;
        // Separates a value owned through the sub-node from a view into the heap's page, which is
        // valid only while pages lives.
        EXPECT_EQ(range->fromSubnode(), c.owned) << c.what;
    }
}

}  // namespace
}  // namespace velmarq::pst
