// How values are cut into data trees: the shape of the tree for each size, and the same tree
// whether the value comes at once or in pieces.
#include "store/pst/data_tree.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "pst/ndb/xblock.h"
#include "tests/support/test_bytes.h"

namespace velmarq::store {
namespace {

using pst::Layout;

// Records the blocks a tree is cut into: leaves as their bytes, internal blocks as their fields.
class RecordingTree : public DataTreeTarget {
  public:
    struct Block {
        std::uint8_t cLevel = 0;  // 0: a leaf
        std::uint32_t lcbTotal = 0;
        std::vector<std::uint64_t> children;
        std::vector<std::uint8_t> bytes;
    };

    std::uint64_t addLeaf(std::span<const std::uint8_t> plain) override {
        blocks.push_back({0, 0, {}, {plain.begin(), plain.end()}});
        return 4 * blocks.size();
    }
    std::uint64_t addInternal(std::uint8_t cLevel, std::uint32_t lcbTotal,
                              std::span<const std::uint64_t> children) override {
        blocks.push_back({cLevel, lcbTotal, {children.begin(), children.end()}, {}});
        return 4 * blocks.size() | 2;
    }

    const Block& block(std::uint64_t bid) const { return blocks.at(bid / 4 - 1); }
    std::size_t count(std::uint8_t cLevel) const {
        return static_cast<std::size_t>(std::count_if(
            blocks.begin(), blocks.end(), [&](const Block& b) { return b.cLevel == cLevel; }));
    }
    // The bytes below a block, checking each lcbTotal on the way.
    std::vector<std::uint8_t> read(std::uint64_t bid) const {
        const Block& b = block(bid);
        if (b.cLevel == 0)
            return b.bytes;
        std::vector<std::uint8_t> out;
        for (std::uint64_t child : b.children) {
            EXPECT_EQ(block(child).cLevel + 1, b.cLevel);
            const auto part = read(child);
            out.insert(out.end(), part.begin(), part.end());
        }
        EXPECT_EQ(b.lcbTotal, out.size());
        return out;
    }

    std::vector<Block> blocks;
};

struct TreeCase {
    std::size_t size;
    DataTreeShape shape;
    std::size_t leaves, xblocks, xxblocks;
};

const std::size_t kFull = Layout::unicode().maxBlockData;  // 8,176
const TreeCase kCases[] = {
    {0, {}, 1, 0, 0},
    {1, {}, 1, 0, 0},
    {kFull, {}, 1, 0, 0},
    {kFull + 1, {}, 2, 1, 0},
    {300 * 1024, {}, 38, 1, 0},
    {1021 * kFull, {}, 1021, 1, 0},
    {1021 * kFull + 1, {}, 1022, 2, 1},
    {61, {10, 3}, 7, 3, 1},
    {90, {10, 3}, 9, 3, 1},
    {30, {10, 3}, 3, 1, 0},
    {31, {10, 3}, 4, 2, 1},
};

TEST(DataTree, ShapeFollowsTheSize) {
    for (const TreeCase& c : kCases) {
        SCOPED_TRACE(std::to_string(c.size) + " bytes in blocks of " +
                     std::to_string(c.shape.blockSize));
        const auto value = test::noise(c.size, static_cast<std::uint32_t>(c.size));
        RecordingTree target;
        DataTreeWriter tree(Layout::unicode(), target, c.shape);
        tree.append(value);
        const std::uint64_t top = tree.finish();
        EXPECT_EQ(target.count(0), c.leaves);
        EXPECT_EQ(target.count(pst::kXBlockLevel), c.xblocks);
        EXPECT_EQ(target.count(pst::kXXBlockLevel), c.xxblocks);
        EXPECT_EQ(top, 4 * target.blocks.size() | (target.blocks.size() > 1 ? 2 : 0))
            << "the top block comes last";
        EXPECT_EQ(target.read(top), value);
        // Every leaf but the last is full.
        std::vector<std::size_t> leafSizes;
        for (const auto& b : target.blocks)
            if (b.cLevel == 0)
                leafSizes.push_back(b.bytes.size());
        const std::size_t blockSize = c.shape.blockSize ? c.shape.blockSize : kFull;
        for (std::size_t i = 0; i + 1 < leafSizes.size(); ++i)
            EXPECT_EQ(leafSizes[i], blockSize);
    }
}

TEST(DataTree, PiecesMakeTheSameTreeAsTheWhole) {
    const auto value = test::noise(3 * kFull + 77, 5);
    RecordingTree whole;
    DataTreeWriter one(Layout::unicode(), whole);
    one.append(value);
    one.finish();
    for (std::size_t piece : {std::size_t{1}, std::size_t{1000}, kFull, kFull + 1}) {
        RecordingTree pieces;
        DataTreeWriter many(Layout::unicode(), pieces);
        for (std::size_t at = 0; at < value.size(); at += piece)
            many.append(std::span(value).subspan(at, std::min(piece, value.size() - at)));
        many.finish();
        ASSERT_EQ(pieces.blocks.size(), whole.blocks.size()) << piece;
        for (std::size_t i = 0; i < whole.blocks.size(); ++i) {
            EXPECT_EQ(pieces.blocks[i].bytes, whole.blocks[i].bytes) << piece << " " << i;
            EXPECT_EQ(pieces.blocks[i].children, whole.blocks[i].children) << piece << " " << i;
        }
    }
}

TEST(DataTree, RefusesWhatNoTreeHolds) {
    EXPECT_EQ(DataTreeWriter::capacity(Layout::unicode(), {10, 3}), 90u);
    EXPECT_EQ(DataTreeWriter::capacity(Layout::unicode()), 0xFFFFFFFFu) << "lcbTotal's limit";
    RecordingTree target;
    DataTreeWriter tree(Layout::unicode(), target, {10, 3});
    tree.append(test::noise(80, 1));
    EXPECT_THROW(tree.append(test::noise(11, 2)), std::length_error);
    EXPECT_THROW(DataTreeWriter(Layout::unicode(), target, {8177, 0}), std::invalid_argument);
    EXPECT_THROW(DataTreeWriter(Layout::unicode(), target, {0, 1022}), std::invalid_argument);
}

}  // namespace
}  // namespace velmarq::store
