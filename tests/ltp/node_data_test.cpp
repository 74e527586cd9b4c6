// A node's data through block access: heap pages from data trees (missing children keep their
// place), blocks that only look like trees, XXBLOCK heaps, compressed heaps, and the data of
// sub-nodes gathered block by block.
#include "pst/ltp/node_data.h"

#include <gtest/gtest.h>

#include "pst/core/endian.h"
#include "pst/ltp/context_writer.h"
#include "pst/ltp/property_types.h"
#include "pst/ndb/crypt.h"
#include "pst/ndb/xblock.h"
#include "tests/ltp/ltp_test_support.h"
#include "tests/support/ltp_fixtures.h"
#include "tests/support/opened_pst.h"
#include "tests/support/test_bytes.h"

namespace velmarq::pst {
namespace {

using test::le32;
using test::ltpVariants;
using test::OpenedPst;
using test::PstBuilder;
using test::variantName;

// Properties whose values each take a heap page of their own when written page by page.
std::vector<PropertyToWrite> spreadProperties(std::uint16_t count) {
    std::vector<PropertyToWrite> props;
    for (std::uint16_t i = 0; i < count; ++i)
        props.push_back({static_cast<std::uint16_t>(0x1000 + i),
                         PT_BINARY,
                         {test::noise(100, i), 0, std::nullopt}});
    return props;
}

// The pages of a heap written one value per page: page 0 holds the first value, the BTH lands
// on the last.
EncodedHeap spreadHeap(const Layout& layout, std::uint16_t count) {
    return encodePropertyContext(layout, spreadProperties(count), {0, true});
}

TEST(NodePages, MissingDataTreeChildrenKeepTheirPlace) {
    for (const auto& v : ltpVariants()) {
        PstBuilder b(*v.layout, v.crypt);
        const auto heap = spreadHeap(*v.layout, 3);
        ASSERT_EQ(heap.pages.size(), 4u);
        std::vector<std::uint64_t> ids;
        for (const auto& page : heap.pages)
            ids.push_back(b.addBlock(page));
        const auto tree = b.addXBlock(ids, 0);
        OpenedPst o(b, v.treeIndex, {ids[1]});
        auto r = o.reader();
        WorkBudget budget(1 << 20);
        auto pages = ReadNodePages(r, o.handle(tree), PageSource::DataTree, budget);
        ASSERT_TRUE(pages) << variantName(v);
        ASSERT_EQ(pages->pages.size(), 4u);
        EXPECT_TRUE(pages->pages[1].bytes.empty());
        EXPECT_EQ(pages->pages[2].bytes, heap.pages[2]);
        EXPECT_TRUE(pages->partial);
        auto p = ReadNodeData(r, o.handle(tree), {}, {});
        ASSERT_TRUE(p) << variantName(v);
        EXPECT_EQ(p->rows[0].cells.size(), 2u) << "the value on the missing page is left out";
        EXPECT_EQ(p->stats.droppedCells, 1u);
        EXPECT_TRUE(p->stats.partial);
        auto single = ReadHeapOnNode(r, o.handle(tree), {}, {});
        EXPECT_FALSE(single) << "the single-block reader reads the XBLOCK alone";
    }
}

// Blocks whose id is a data block's are data, whatever their first bytes: decoded, one page.
TEST(NodePages, DataBlocksThatBeginLikeTreesAreOnePage) {
    const std::vector<std::uint8_t> starts[] = {
        {0x01, 0x01}, {0x01, 0x02}, {0x01, 0x00}, {0x00, 0x01}};
    for (const auto& v : ltpVariants()) {
        for (const auto& start : starts) {
            PstBuilder b(*v.layout, v.crypt);
            auto stored = test::noise(300, 9);
            stored[0] = start[0];
            stored[1] = start[1];
            const std::uint64_t bid = 0x40000;  // bit 1 clear: a data block
            b.addRawBlock(bid, stored);
            OpenedPst o(b, v.treeIndex);
            auto r = o.reader();
            WorkBudget budget(1 << 20);
            auto pages = ReadNodePages(r, o.handle(bid), PageSource::DataTree, budget);
            ASSERT_TRUE(pages) << variantName(v);
            ASSERT_EQ(pages->pages.size(), 1u) << int(start[0]) << " " << int(start[1]);
            auto plain = stored;
            DecodePstBlock(plain, v.crypt, bid);
            EXPECT_EQ(pages->pages[0].bytes, plain);
            EXPECT_FALSE(pages->fromDataTree);
        }
    }
}

// An XBLOCK filed under an id without the internal bit: read as one block it holds no heap, so
// the reader tries it as the tree its bytes say it is.
TEST(NodePages, TreesWhoseIdLostTheInternalBitStillRead) {
    for (const auto& v : ltpVariants()) {
        PstBuilder b(*v.layout, v.crypt);
        const auto heap = spreadHeap(*v.layout, 2);
        std::vector<std::uint64_t> ids;
        for (const auto& page : heap.pages)
            ids.push_back(b.addBlock(page));
        const std::uint64_t bid = 0x40000;
        b.addRawBlock(bid, encodeXBlock(*v.layout, kXBlockLevel, 0, ids));
        OpenedPst o(b, v.treeIndex);
        auto r = o.reader();
        auto p = ReadNodeData(r, o.handle(bid), {}, {});
        ASSERT_TRUE(p) << variantName(v);
        EXPECT_EQ(p->rows[0].cells.size(), 2u);
    }
}

// A heap larger than an XBLOCK reaches: an XXBLOCK over XBLOCKs, every leaf a page.
TEST(NodePages, XXBlockHeapsGiveEveryLeafAPage) {
    for (const auto& v : ltpVariants()) {
        PstBuilder b(*v.layout, v.crypt);
        const auto heap = spreadHeap(*v.layout, 20);
        std::vector<std::uint64_t> xblocks;
        for (std::size_t first = 0; first < heap.pages.size(); first += 4) {
            std::vector<std::uint64_t> ids;
            for (std::size_t i = first; i < std::min(first + 4, heap.pages.size()); ++i)
                ids.push_back(b.addBlock(heap.pages[i]));
            xblocks.push_back(b.addXBlock(ids, 0));
        }
        const auto top = b.addXXBlock(xblocks, 0);
        OpenedPst o(b, v.treeIndex);
        auto r = o.reader();
        auto p = ReadNodeData(r, o.handle(top), {}, {});
        ASSERT_TRUE(p) << variantName(v);
        ASSERT_EQ(p->rows[0].cells.size(), 20u);
        EXPECT_EQ(p->rows[0].find(0x1013)->value, test::noise(100, 19));
    }
}

// A compressed heap inflates for this read only: the index keeps the stored size, and a second
// read gives the same.
TEST(NodeData, InflatedBlocksLeaveTheIndexAsItWas) {
    PstBuilder b(Layout::unicode4k(), NDB_CRYPT_NONE);
    std::vector<PropertyToWrite> props;
    for (std::uint16_t i = 0; i < 40; ++i)
        props.push_back({static_cast<std::uint16_t>(0x3000 + i),
                         PT_UNICODE,
                         {test::utf16("the same words, compressing well"), 0, std::nullopt}});
    const auto heap = encodePropertyContext(Layout::unicode4k(), props);
    ASSERT_EQ(heap.pages.size(), 1u);
    const auto bid = b.addCompressedBlock(heap.pages[0]);
    OpenedPst o(b, false);
    auto r = o.reader();
    const BlockHandle h = o.handle(bid);
    const std::uint32_t stored = o.index->block(h).cb;
    ASSERT_LT(stored, heap.pages[0].size());
    for (int pass = 0; pass < 2; ++pass) {
        auto p = ReadHeapOnNode(r, h, {}, {});
        ASSERT_TRUE(p) << pass;
        EXPECT_EQ(p->rows[0].cells.size(), 40u);
        EXPECT_EQ(o.index->block(h).cb, stored);
    }
}

// An inflated page too short for the fields read from its HNHDR.
TEST(NodeData, PagesShorterThanTheHeapHeaderFail) {
    PstBuilder b(Layout::unicode4k(), NDB_CRYPT_NONE);
    const auto bid = b.addCompressedBlock(std::vector<std::uint8_t>{0x0C, 0, 0xEC, 0xBC, 0x20});
    OpenedPst o(b, false);
    auto r = o.reader();
    for (auto reader : {ReadNodeData, ReadHeapOnNode}) {
        auto p = reader(r, o.handle(bid), {}, {}, SubnodeList::kTopLevel);
        ASSERT_FALSE(p);
        EXPECT_EQ(p.error().code, ErrorCode::ShortBuffer);
    }
}

// A file cut right after a block's data, its trailer lost: the data is whole and is read.
TEST(NodeData, BlocksEndingAtTheEndOfTheFileAreRead) {
    for (const auto& v : ltpVariants()) {
        PstBuilder b(*v.layout, v.crypt);
        const auto heap = encodePropertyContext(
            *v.layout, std::vector<PropertyToWrite>{{0x0E08, PT_LONG, {le32(5), 0, std::nullopt}}});
        const auto bid = test::addHeap(b, heap.pages);
        auto bytes = b.build();
        const auto& placed = b.map().block(bid);
        bytes.resize(placed.ib + placed.cb);
        OpenedPst o(bytes, b.map(), v.treeIndex);
        auto r = o.reader();
        auto p = ReadNodeData(r, o.handle(bid), {}, {});
        ASSERT_TRUE(p) << variantName(v);
        EXPECT_EQ(p->rows[0].cells.size(), 1u);
    }
}

// A sub-node's data: whole rows per block for a row matrix, the bytes as they are otherwise; a
// lost block costs its rows, or ends any other value; counts beyond the XBLOCK are bounded.
TEST(SubnodeData, BlocksAreJoinedRowsWhole) {
    struct Case {
        const char* what;
        std::vector<std::size_t> children;  // sizes; 0: a child missing from the index
        std::uint32_t rowSize;
        std::size_t expected;
        bool partial;
    };
    const Case cases[] = {
        {"rows of 24", {8160, 100}, 24, 8160 + 96, false},
        {"no row size", {8160, 100}, 0, 8260, false},
        {"a lost block in a table", {240, 0, 240}, 24, 480, true},
        {"a lost block in a value", {240, 0, 240}, 0, 240, true},
        {"one block", {100}, 24, 96, false},
        {"a value of 10 bytes", {10}, 0, 10, false},
    };
    for (const auto& v : ltpVariants()) {
        for (const Case& c : cases) {
            PstBuilder b(*v.layout, v.crypt);
            std::vector<std::uint64_t> ids;
            std::vector<std::uint64_t> leaveOut;
            std::vector<std::uint8_t> expected;
            for (std::size_t i = 0; i < c.children.size(); ++i) {
                const auto bytes = test::noise(c.children[i] ? c.children[i] : 50, 100 + i);
                ids.push_back(b.addBlock(bytes));
                if (!c.children[i])
                    leaveOut.push_back(ids.back());
            }
            const std::uint64_t top = ids.size() == 1 ? ids[0] : b.addXBlock(ids, 0);
            OpenedPst o(b, v.treeIndex, leaveOut);
            auto r = o.reader();
            WorkBudget budget(1 << 20);
            auto data = ReadSubnodeData(r, o.handle(top), c.rowSize, budget);
            ASSERT_TRUE(data) << c.what;
            EXPECT_EQ(data->bytes->size(), c.expected) << c.what << " " << variantName(v);
            EXPECT_EQ(data->partial, c.partial) << c.what;
            const auto first = o.map.block(ids[0]).plain;
            EXPECT_TRUE(std::equal(first.begin(),
                                   first.begin() + std::min(first.size(), data->bytes->size()),
                                   data->bytes->begin()))
                << c.what << ": children are decoded, the XBLOCK is not";
        }
    }
}

TEST(SubnodeData, XBlockCountsBeyondTheirBytesAreBounded) {
    for (const auto& v : ltpVariants()) {
        PstBuilder b(*v.layout, v.crypt);
        const std::uint64_t ids[] = {b.addBlock(test::noise(48, 1)),
                                     b.addBlock(test::noise(48, 2))};
        auto xblock = encodeXBlock(*v.layout, kXBlockLevel, 96, ids);
        storeLe<std::uint16_t>(xblock, 2, 0x7FFF);  // cEnt far beyond the two ids stored
        const std::uint64_t bid = 0x40002;
        b.addRawBlock(bid, xblock);
        OpenedPst o(b, v.treeIndex);
        auto r = o.reader();
        WorkBudget budget(1 << 20);
        auto data = ReadSubnodeData(r, o.handle(bid), 24, budget);
        ASSERT_TRUE(data);
        EXPECT_EQ(data->bytes->size(), 96u) << variantName(v);
        EXPECT_TRUE(data->partial);
    }
}

}  // namespace
}  // namespace velmarq::pst
