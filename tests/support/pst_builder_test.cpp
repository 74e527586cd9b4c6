// The fixture builder, checked with the project's own parsers and a small tree walker of its own:
// every layout and encoding, trees of one and of several levels.
#include "tests/support/pst_builder.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <tuple>

#include "pst/detect/format_detection.h"
#include "pst/ndb/block_trailer.h"
#include "pst/ndb/crypt.h"
#include "pst/ndb/header.h"
#include "pst/ndb/xblock.h"
#include "tests/support/fixtures.h"
#include "tests/support/structure_checks.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_bytes.h"
#include "tests/support/zlib_bytes.h"

namespace velmarq::test {
namespace {

using pst::Layout;

// What the whole-file checks found by walking both trees from the header's roots.
struct Walked {
    std::vector<pst::BbtEntry> blocks;
    std::vector<pst::NbtEntry> nodes;
    std::uint8_t bbtRootLevel = 0;
    std::uint8_t nbtRootLevel = 0;
};

// Walks a B-tree down from a page, checking each page's trailer, level and first key as a reader
// that trusts nothing would.
class TreeWalker {
  public:
    TreeWalker(const Layout& layout, std::span<const std::uint8_t> file)
        : layout_(layout), file_(file) {}

    // Returns the root's level.
    std::uint8_t walk(std::uint64_t rootIb, std::uint8_t ptype, Walked& out) {
        out_ = &out;
        ptype_ = ptype;
        std::uint8_t rootLevel = 0;
        visit(rootIb, -1, std::nullopt, &rootLevel);
        return rootLevel;
    }

  private:
    void visit(std::uint64_t ib, int level, std::optional<std::uint64_t> firstKey,
               std::uint8_t* levelSeen) {
        ASSERT_EQ(ib % layout_.page.size, 0u) << "page at " << ib;
        ASSERT_TRUE(visited_.insert(ib).second) << "page at " << ib << " reached twice";
        const PageCheck check = checkPage(layout_, file_, ib);
        ASSERT_TRUE(check.valid()) << "page at " << ib;
        const pst::BtPageTrailer& t = check.trailer;
        const auto page = file_.subspan(ib, layout_.page.size);
        EXPECT_EQ(t.ptype, ptype_) << ib;
        EXPECT_EQ(t.ptypeRepeat, ptype_) << ib;
        if (level >= 0) {
            ASSERT_EQ(t.cLevel, level) << "page at " << ib;
        }
        if (levelSeen)
            *levelSeen = t.cLevel;

        const bool blockTree = ptype_ == pst::kPtypeBbt;
        if (t.cLevel == 0) {
            EXPECT_EQ(t.cEntMax, blockTree ? layout_.bbtLeafMax : layout_.nbtLeafMax) << ib;
            EXPECT_EQ(t.cbEnt, blockTree ? layout_.bbtEntrySize : layout_.nbtEntrySize) << ib;
        } else {
            EXPECT_EQ(t.cEntMax, layout_.btEntryMax) << ib;
            EXPECT_EQ(t.cbEnt, layout_.btEntrySize) << ib;
        }
        ASSERT_LE(t.cEnt, t.cEntMax) << ib;
        for (std::uint32_t i = 0; i < t.cEnt; ++i) {
            std::uint64_t key = 0;
            if (t.cLevel > 0) {
                auto e = pst::parseBtEntry(layout_, page, i, ib);
                ASSERT_TRUE(e);
                key = e->btkey;
                visit(e->ib, t.cLevel - 1, e->btkey, nullptr);
            } else if (blockTree) {
                auto e = pst::parseBbtEntry(layout_, page, i, ib);
                ASSERT_TRUE(e);
                key = e->bid;
                out_->blocks.push_back(*e);
            } else {
                auto e = pst::parseNbtEntry(layout_, page, i, ib);
                ASSERT_TRUE(e);
                key = e->nid;
                out_->nodes.push_back(*e);
            }
            if (i == 0 && firstKey) {
                EXPECT_EQ(key, *firstKey) << "first key of the page at " << ib;
            }
        }
    }

    const Layout& layout_;
    std::span<const std::uint8_t> file_;
    std::uint8_t ptype_ = 0;
    Walked* out_ = nullptr;
    std::set<std::uint64_t> visited_;
};

// Checks one block as the block tree lists it and returns its bytes once decoded or inflated.
std::vector<std::uint8_t> readBlock(const Layout& layout, std::span<const std::uint8_t> file,
                                    pst::CryptMethod method, const pst::BbtEntry& entry,
                                    const PlacedBlock& placed) {
    EXPECT_EQ(entry.ib % layout.blockAlignment, 0u) << entry.bid;
    const BlockCheck check = checkBlock(layout, file, entry.ib, entry.cb);
    EXPECT_TRUE(check.valid()) << "block " << entry.bid;
    if (!check.present)
        return {};
    const pst::BlockTrailer& t = check.trailer;
    EXPECT_EQ(t.bid, entry.bid);
    const auto stored = check.stored;

    if (placed.kind == BlockKind::Compressed) {
        EXPECT_TRUE(stored.size() >= 2 && stored[0] == 0x78 && stored[1] == 0x9C) << entry.bid;
        if (layout.isUnicode4k()) {
            EXPECT_EQ(t.cbInflated, placed.plain.size()) << entry.bid;
        }
        // The stream holds the encoded bytes: inflated, then decoded.
        auto inflated = zlibInflate(stored, placed.plain.size());
        EXPECT_TRUE(inflated) << entry.bid;
        std::vector<std::uint8_t> plain = inflated.value_or(std::vector<std::uint8_t>{});
        pst::DecodePstBlock(plain, method, entry.bid);
        return plain;
    }
    std::vector<std::uint8_t> plain(stored.begin(), stored.end());
    if (placed.kind == BlockKind::Data)
        pst::DecodePstBlock(plain, method, entry.bid);
    return plain;
}

using Params = std::tuple<const Layout*, pst::CryptMethod, std::uint32_t>;

// A file with nodes, plain blocks, a compressed block (Unicode layouts), an XBLOCK tree and an
// XXBLOCK tree, and what each of its blocks must read back as.
class BuiltFile : public ::testing::TestWithParam<Params> {
  protected:
    void SetUp() override {
        const auto [layout, method, entriesPerPage] = GetParam();
        layout_ = layout;
        method_ = method;
        PstBuilder builder(*layout, method);
        if (entriesPerPage != 0)
            builder.setMaxEntriesPerPage(entriesPerPage);

        const std::uint64_t store = remember(builder.addBlock(noise(300, 1)), noise(300, 1));
        const std::uint64_t root = remember(builder.addBlock(noise(1000, 2)), noise(1000, 2));
        std::uint64_t body = root;
        // A compressed block inflates to at most one block of the layout.
        const std::size_t bodySize = layout->isUnicode4k() ? 11866 : 6000;
        if (!layout->isAnsi())
            body = remember(builder.addCompressedBlock(prose(bodySize)), prose(bodySize));
        xTreeBytes_ = noise(5000, 3);
        xTree_ = builder.addDataTree(xTreeBytes_, {1000, 0});
        xxTreeBytes_ = noise(2500, 4);
        xxTree_ = builder.addDataTree(xxTreeBytes_, {300, 3});

        nodes_ = {{0x21, store, 0, 0},     {0x8022, body, 0, 0x122},
                  {0x122, root, 0, 0x122}, {0x200024, xTree_, xxTree_, 0x8022},
                  {0x61, store, 0, 0},     {0x2223, xxTree_, 0, 0x122}};
        for (const auto& node : nodes_)
            builder.addNode(node);
        file_ = builder.build();
        map_ = builder.map();
    }

    std::uint64_t remember(std::uint64_t bid, std::vector<std::uint8_t> plain) {
        added_[bid] = std::move(plain);
        return bid;
    }

    Walked walkBoth() {
        Walked out;
        auto header = pst::parseHeader(*layout_, file_);
        if (!header) {
            ADD_FAILURE() << header.error().describe();
            return out;
        }
        out.bbtRootLevel = TreeWalker(*layout_, file_).walk(header->bbtRootIb, pst::kPtypeBbt, out);
        out.nbtRootLevel = TreeWalker(*layout_, file_).walk(header->nbtRootIb, pst::kPtypeNbt, out);
        return out;
    }

    // The bytes of a data tree, read through the block tree's entries as a reader would.
    std::vector<std::uint8_t> readTree(const std::map<std::uint64_t, pst::BbtEntry>& index,
                                       std::uint64_t bid, int depth) {
        const auto found = index.find(bid);
        if (found == index.end() || depth > 2) {
            ADD_FAILURE() << "data tree block " << bid;
            return {};
        }
        const PlacedBlock& placed = map_.block(bid);
        const auto bytes = readBlock(*layout_, file_, method_, found->second, placed);
        if (placed.kind == BlockKind::Data)
            return bytes;
        auto x = pst::parseXBlock(*layout_, bytes, found->second.ib);
        if (!x) {
            ADD_FAILURE() << x.error().describe();
            return {};
        }
        EXPECT_FALSE(x->childrenCut);
        EXPECT_EQ(x->cLevel,
                  placed.kind == BlockKind::XXBlock ? pst::kXXBlockLevel : pst::kXBlockLevel);
        std::vector<std::uint8_t> out;
        for (std::uint64_t child : x->children) {
            const auto part = readTree(index, child, depth + 1);
            out.insert(out.end(), part.begin(), part.end());
        }
        EXPECT_EQ(x->lcbTotal, out.size()) << "XBLOCK " << bid;
        return out;
    }

    const Layout* layout_ = nullptr;
    pst::CryptMethod method_ = pst::NDB_CRYPT_NONE;
    std::map<std::uint64_t, std::vector<std::uint8_t>> added_;  // what the test itself added
    std::vector<std::uint8_t> xTreeBytes_, xxTreeBytes_;
    std::uint64_t xTree_ = 0, xxTree_ = 0;
    std::vector<pst::NbtEntry> nodes_;
    std::vector<std::uint8_t> file_;
    BuildMap map_;
};

TEST_P(BuiltFile, HeaderNamesBothRootsAndTheEncoding) {
    auto header = pst::parseHeader(*layout_, file_);
    ASSERT_TRUE(header) << header.error().describe();
    EXPECT_EQ(header->cryptMethod, method_);
    EXPECT_EQ(header->bbtRootIb, map_.root(BTree::Block).ib);
    EXPECT_EQ(header->bbtRootBid, map_.root(BTree::Block).bid);
    EXPECT_EQ(header->nbtRootIb, map_.root(BTree::Node).ib);
    EXPECT_EQ(file_.size(), map_.fileSize);
    EXPECT_EQ(map_.root(BTree::Node).ib + layout_->page.size, file_.size())
        << "the node root ends the file";
}

TEST_P(BuiltFile, BlockTreeReachesEveryBlockOnceAndEachReadsBack) {
    const Walked walked = walkBoth();
    std::vector<std::uint64_t> walkedIds, placedIds;
    for (const auto& e : walked.blocks)
        walkedIds.push_back(e.bid);
    for (const auto& b : map_.blocks)
        placedIds.push_back(b.bid);
    std::sort(placedIds.begin(), placedIds.end());
    EXPECT_EQ(walkedIds, placedIds) << "every block once, in id order";
    EXPECT_EQ(walkedIds.front(), 4u) << "the first id a reader expects";

    for (const auto& entry : walked.blocks) {
        const PlacedBlock& placed = map_.block(entry.bid);
        EXPECT_EQ(entry.ib, placed.ib);
        EXPECT_EQ(entry.cb, placed.cb);
        EXPECT_EQ(readBlock(*layout_, file_, method_, entry, placed), placed.plain)
            << "block " << entry.bid;
    }
    for (const auto& [bid, plain] : added_)
        EXPECT_EQ(map_.block(bid).plain, plain) << "block " << bid;
    if (std::get<2>(GetParam()) != 0) {
        EXPECT_GE(walked.bbtRootLevel, 2) << "small pages give a deeper tree";
    }
}

TEST_P(BuiltFile, NodeTreeListsEveryNode) {
    const Walked walked = walkBoth();
    auto expected = nodes_;
    std::sort(expected.begin(), expected.end(),
              [](const auto& a, const auto& b) { return a.nid < b.nid; });
    ASSERT_EQ(walked.nodes.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(walked.nodes[i].nid, expected[i].nid);
        EXPECT_EQ(walked.nodes[i].bidData, expected[i].bidData);
        EXPECT_EQ(walked.nodes[i].bidSub, expected[i].bidSub);
        EXPECT_EQ(walked.nodes[i].nidParent, expected[i].nidParent);
    }
    EXPECT_EQ(walked.nodes.front().nid, 0x21u) << "the first node id a reader expects";
    if (std::get<2>(GetParam()) != 0) {
        EXPECT_GE(walked.nbtRootLevel, 1) << "small pages give an intermediate root";
    }
}

TEST_P(BuiltFile, DataTreesReadBackAsTheirBytes) {
    std::map<std::uint64_t, pst::BbtEntry> index;
    for (const auto& e : walkBoth().blocks)
        index[e.bid] = e;
    EXPECT_EQ(xTree_ & 2, 2u);
    EXPECT_EQ(map_.block(xTree_).kind, BlockKind::XBlock);
    EXPECT_EQ(map_.block(xxTree_).kind, BlockKind::XXBlock);
    EXPECT_EQ(readTree(index, xTree_, 0), xTreeBytes_);
    EXPECT_EQ(readTree(index, xxTree_, 0), xxTreeBytes_);
}

TEST_P(BuiltFile, FormatDetectionTellsTheLayout) {
    TempDir dir;
    platform::StopToken stop;
    const std::string path = dir.write("built.pst", file_).string();
    for (const auto& r : {pst::DetectPstFormat(path, stop, nullptr),
                          pst::DetectFromLeafPages(path, stop, nullptr)}) {
        EXPECT_EQ(r.kind, layout_->pstKind());
        EXPECT_EQ(r.unicode4kPages, layout_->isUnicode4k());
    }
    EXPECT_EQ(pst::DetectFromLeafPages(path, stop, nullptr).counts.total,
              static_cast<int>(map_.pagesAt(BTree::Node, 0).size()));
}

// The placement rule of pst_builder.h, which tests that damage a chosen structure rely on.
TEST(PstBuilder, PlacesBlocksInOrderThenTheBlockTreeThenTheNodeTree) {
    for (const Layout* layout : {&Layout::ansi(), &Layout::unicode(), &Layout::unicode4k()}) {
        SCOPED_TRACE(pst::layoutName(layout->kind));
        PstBuilder builder(*layout, pst::NDB_CRYPT_PERMUTE);
        builder.setMaxEntriesPerPage(2);
        const std::uint64_t first = builder.addBlock(noise(100, 1));
        const std::uint64_t second = builder.addBlock(noise(700, 2));
        const std::uint64_t ids[] = {first, second};
        const std::uint64_t xblock = builder.addXBlock(ids, 800);
        const std::uint64_t third = builder.addBlock(noise(16, 3));
        EXPECT_EQ(first, 4u);
        EXPECT_EQ(second, 8u);
        EXPECT_EQ(xblock, 12u | 2u) << "internal blocks set bit 1";
        EXPECT_EQ(third, 16u);
        for (std::uint64_t nid : {0x21u, 0x42u, 0x63u})
            builder.addNode({nid, first, 0, 0});

        const auto file = builder.build();
        const BuildMap& map = builder.map();
        EXPECT_EQ(builder.build(), file) << "building again gives the same bytes";
        EXPECT_TRUE(std::all_of(file.begin() + pst::kHeaderReadSize, file.begin() + 0x4800,
                                [](std::uint8_t b) { return b == 0; }));

        std::uint64_t next = 0x4800;
        const std::uint64_t order[] = {first, second, xblock, third};
        ASSERT_EQ(map.blocks.size(), 4u);
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(map.blocks[i].bid, order[i]);
            EXPECT_EQ(map.blocks[i].ib, next);
            EXPECT_EQ(map.blocks[i].span, layout->blockSpan(map.blocks[i].cb));
            next += map.blocks[i].span;
        }
        next = (next + layout->page.size - 1) / layout->page.size * layout->page.size;
        for (const auto& page : map.pages) {
            EXPECT_EQ(page.ib, next);
            next += layout->page.size;
        }
        EXPECT_EQ(next, file.size());
        const auto bbtPages = static_cast<std::size_t>(std::count_if(
            map.pages.begin(), map.pages.end(), [](auto& p) { return p.tree == BTree::Block; }));
        EXPECT_EQ(map.bbtRoot, bbtPages - 1) << "the block tree's root comes last of its pages";
        EXPECT_EQ(map.nbtRoot, map.pages.size() - 1) << "the node tree's root ends the file";
        EXPECT_EQ(map.pagesAt(BTree::Block, 0).size(), 2u);
        EXPECT_EQ(map.pagesAt(BTree::Block, 1).size(), 1u);
        EXPECT_EQ(map.root(BTree::Block).children, (std::vector<std::size_t>{0, 1}));
        EXPECT_EQ(map.pages[0].parent, map.bbtRoot);
        EXPECT_EQ(map.pages[0].keys, (std::vector<std::uint64_t>{first, second}));
        EXPECT_EQ(map.pages[1].keys, (std::vector<std::uint64_t>{xblock, third}));
        EXPECT_EQ(map.root(BTree::Block).keys, (std::vector<std::uint64_t>{first, xblock}));
    }
}

TEST(PstBuilder, AnEmptyFileHasAnEmptyLeafAsEachRoot) {
    PstBuilder builder(Layout::unicode(), pst::NDB_CRYPT_NONE);
    const auto file = builder.build();
    auto header = pst::parseHeader(Layout::unicode(), file);
    ASSERT_TRUE(header);
    for (std::uint64_t ib : {header->bbtRootIb, header->nbtRootIb}) {
        const PageCheck page = checkPage(Layout::unicode(), file, ib);
        EXPECT_TRUE(page.valid()) << ib;
        EXPECT_EQ(page.trailer.cEnt, 0) << ib;
        EXPECT_EQ(page.trailer.cLevel, 0) << ib;
    }
    EXPECT_EQ(builder.map().pages.size(), 2u);
}

// Odd ids, ids above 32 bits and one id twice: stored exactly, and listed in id order.
TEST(PstBuilder, RawBlocksKeepTheirIdsAndBytes) {
    PstBuilder builder(Layout::unicode(), pst::NDB_CRYPT_PERMUTE);
    const auto bytes = noise(64, 5);
    builder.addBlock(noise(64, 6));
    EXPECT_EQ(builder.addRawBlock(0x1'0000'0009ull, bytes), 0x1'0000'0009ull);
    builder.addRawBlock(7, bytes);
    builder.addRawBlock(7, noise(32, 7));
    const auto file = builder.build();

    Walked walked;
    auto header = pst::parseHeader(Layout::unicode(), file);
    ASSERT_TRUE(header);
    TreeWalker(Layout::unicode(), file).walk(header->bbtRootIb, pst::kPtypeBbt, walked);
    std::vector<std::uint64_t> ids;
    for (const auto& e : walked.blocks) {
        ids.push_back(e.bid);
        const BlockCheck block = checkBlock(Layout::unicode(), file, e.ib, e.cb);
        EXPECT_TRUE(block.valid()) << e.bid;
        EXPECT_EQ(block.trailer.bid, e.bid);
    }
    EXPECT_EQ(ids, (std::vector<std::uint64_t>{4, 7, 7, 0x1'0000'0009ull}));
    const PlacedBlock& raw = builder.map().block(0x1'0000'0009ull);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), file.begin() + raw.ib)) << "not encoded";
}

// A compressed 4 KB block laid out as the one Outlook wrote in fragments/data_block.3.
TEST(PstBuilder, CompressedFourKbBlockHasTheShapeOfARealOne) {
    const Layout& layout = Layout::unicode4k();
    const auto real = readFixture("fragments/data_block.3");
    ASSERT_EQ(real.size(), 8192u);
    // Cut out of its file, the real block keeps a signature of its old offset.
    const BlockCheck realBlock = checkBlock(layout, real, 0, 7992);
    ASSERT_TRUE(realBlock.present && realBlock.plausible && realBlock.startMatches &&
                realBlock.crcMatches);
    ASSERT_EQ(realBlock.trailer.cbInflated, 11866);
    const auto inflated = zlibInflate(realBlock.stored, 11866);
    ASSERT_TRUE(inflated);

    // Unencoded, as every real file of the layout found: the stream holds the plain bytes.
    PstBuilder builder(layout, pst::NDB_CRYPT_NONE);
    const std::uint64_t bid = builder.addCompressedBlock(*inflated);
    const auto file = builder.build();
    const PlacedBlock& placed = builder.map().block(bid);
    const BlockCheck ours = checkBlock(layout, file, placed.ib, placed.cb);
    ASSERT_TRUE(ours.valid());
    EXPECT_EQ(ours.trailer.cbInflated, 11866);
    EXPECT_EQ(zlibInflate(ours.stored, 11866), inflated);
    EXPECT_EQ(ours.stored[0], real[0]);
    EXPECT_EQ(ours.stored[1], real[1]);
    EXPECT_EQ(placed.span % layout.blockAlignment, 0u);
    // The trailer's last eight bytes: the word 2, cbInflated, four zero bytes.
    const auto tail = [&](std::span<const std::uint8_t> bytes, std::uint64_t trailerIb) {
        return std::vector<std::uint8_t>(bytes.begin() + trailerIb + 16,
                                         bytes.begin() + trailerIb + 24);
    };
    EXPECT_EQ(tail(file, ours.trailerIb), tail(real, realBlock.trailerIb));
    EXPECT_EQ(tail(real, realBlock.trailerIb),
              (std::vector<std::uint8_t>{2, 0, 0x5A, 0x2E, 0, 0, 0, 0}));
}

std::string paramName(const ::testing::TestParamInfo<Params>& info) {
    const auto [layout, method, entriesPerPage] = info.param;
    static const char* const kLayoutNames[] = {"Ansi", "Unicode", "Unicode4k"};
    static const char* const kMethodNames[] = {"None", "Permute", "Cyclic"};
    return std::string(kLayoutNames[static_cast<int>(layout->kind)]) + kMethodNames[method] +
           (entriesPerPage ? "SmallPages" : "");
}

INSTANTIATE_TEST_SUITE_P(
    EveryLayoutAndEncoding, BuiltFile,
    ::testing::Combine(::testing::Values(&Layout::ansi(), &Layout::unicode(), &Layout::unicode4k()),
                       ::testing::Values(pst::NDB_CRYPT_NONE, pst::NDB_CRYPT_PERMUTE,
                                         pst::NDB_CRYPT_CYCLIC),
                       ::testing::Values(0u, 3u)),
    paramName);

}  // namespace
}  // namespace velmarq::test
