// XBLOCK and XXBLOCK: written and read back in every layout, and read safely when damaged.
#include "pst/ndb/xblock.h"

#include <gtest/gtest.h>

#include <vector>

#include "pst/core/endian.h"

namespace velmarq::pst {
namespace {

const Layout* const kLayouts[] = {&Layout::ansi(), &Layout::unicode(), &Layout::unicode4k()};

TEST(XBlock, RoundTripInEveryLayout) {
    for (const Layout* layout : kLayouts) {
        const std::uint64_t high = layout->isAnsi() ? 0 : 0x5'0000'0000ull;
        std::vector<std::uint64_t> full(xblockCapacity(*layout));
        for (std::size_t i = 0; i < full.size(); ++i)
            full[i] = high + 4 * (i + 1);
        const std::vector<std::vector<std::uint64_t>> childLists = {
            {}, {0x24}, {0x24, high + 0x28, 0x102}, full};
        for (std::uint8_t cLevel : {kXBlockLevel, kXXBlockLevel})
            for (const auto& children : childLists) {
                const auto bytes = encodeXBlock(*layout, cLevel, 0x12345, children);
                EXPECT_EQ(bytes.size(), kXBlockHeaderSize + children.size() * layout->idWidth);
                EXPECT_LE(bytes.size(), layout->maxBlockData);
                EXPECT_EQ(bytes[0], kXBlockBtype);
                EXPECT_EQ(bytes[1], cLevel);
                auto x = parseXBlock(*layout, bytes, 0x4A00);
                ASSERT_TRUE(x) << x.error().describe();
                EXPECT_EQ(x->cLevel, cLevel);
                EXPECT_EQ(x->cEnt, children.size());
                EXPECT_EQ(x->lcbTotal, 0x12345u);
                EXPECT_EQ(x->children, children) << layoutName(layout->kind);
                EXPECT_FALSE(x->childrenCut);
            }
    }
}

// An XBLOCK header with the given fields, then `size - 8` bytes of child ids 4, 8, 12, ...
std::vector<std::uint8_t> damagedXBlock(const Layout& layout, std::uint8_t btype,
                                        std::uint16_t cEnt, std::size_t size) {
    std::vector<std::uint8_t> out(size);
    std::span<std::uint8_t> b(out);
    if (size >= kXBlockHeaderSize) {
        b[0] = btype;
        b[1] = kXBlockLevel;
        storeLe<std::uint16_t>(b, 2, cEnt);
        storeLe<std::uint32_t>(b, 4, 1000);
    }
    for (std::size_t i = 0; kXBlockHeaderSize + (i + 1) * layout.idWidth <= size; ++i)
        storeIdLe(b, kXBlockHeaderSize + i * layout.idWidth, layout.idWidth, 4 * (i + 1));
    return out;
}

TEST(XBlock, DamagedInput) {
    struct Case {
        const char* name;
        const Layout* layout;
        std::uint8_t btype;
        std::uint16_t cEnt;
        std::size_t size;
        std::size_t children;  // read, when it parses
        bool cut;
        bool parses;
        ErrorCode code;  // when it does not
    };
    const Layout* A = &Layout::ansi();
    const Layout* U = &Layout::unicode();
    const Layout* K = &Layout::unicode4k();
    const Case cases[] = {
        {"cEnt 0x7FFF in 40 bytes", U, 1, 0x7FFF, 40, 4, true, true, {}},
        {"cEnt 0x7FFF in 40 ANSI bytes", A, 1, 0x7FFF, 40, 8, true, true, {}},
        {"cEnt 0x7FFF in 40 bytes, 4 KB", K, 1, 0x7FFF, 40, 4, true, true, {}},
        {"a partial id at the end is not read", U, 1, 3, 8 + 2 * 8 + 5, 2, true, true, {}},
        {"cEnt below what the bytes hold", U, 1, 2, 40, 2, false, true, {}},
        {"cEnt 0", U, 1, 0, 40, 0, false, true, {}},
        {"cEnt 0x8000 is negative", U, 1, 0x8000, 40, 0, false, true, {}},
        {"cEnt 0xFFFF is negative", A, 1, 0xFFFF, 40, 0, false, true, {}},
        {"header only", U, 1, 5, 8, 0, true, true, {}},
        {"seven bytes", U, 1, 1, 7, 0, false, false, ErrorCode::ShortBuffer},
        {"no bytes", A, 1, 1, 0, 0, false, false, ErrorCode::ShortBuffer},
        {"btype 2", U, 2, 1, 40, 0, false, false, ErrorCode::XBlockBadBtype},
        {"btype 0", A, 0, 1, 40, 0, false, false, ErrorCode::XBlockBadBtype},
    };
    for (const auto& c : cases) {
        const auto bytes = damagedXBlock(*c.layout, c.btype, c.cEnt, c.size);
        auto x = parseXBlock(*c.layout, bytes, 0x8000);
        ASSERT_EQ(x.has_value(), c.parses) << c.name;
        if (!c.parses) {
            EXPECT_EQ(x.error().code, c.code) << c.name;
            EXPECT_EQ(x.error().fileOffset, 0x8000u) << c.name;
            continue;
        }
        EXPECT_EQ(x->cEnt, c.cEnt) << c.name << ": kept as stored";
        EXPECT_EQ(x->childrenCut, c.cut) << c.name;
        ASSERT_EQ(x->children.size(), c.children) << c.name;
        for (std::size_t i = 0; i < c.children; ++i)
            EXPECT_EQ(x->children[i], 4 * (i + 1)) << c.name;
    }
}

}  // namespace
}  // namespace velmarq::pst
