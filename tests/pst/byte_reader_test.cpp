#include "pst/core/byte_reader.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>

#include "pst/core/checked_math.h"

namespace velmarq::pst {
namespace {

const std::array<std::uint8_t, 11> kBytes = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06,
                                             0x07, 0x08, 0x09, 0x0A, 0x0B};

TEST(ByteReader, ReadsLittleEndianAndAdvances) {
    ByteReader r(kBytes, 0x1000);
    EXPECT_EQ(*r.u8(), 0x01);
    EXPECT_EQ(*r.u16le(), 0x0302);
    EXPECT_EQ(*r.u32le(), 0x07060504u);
    EXPECT_EQ(r.position(), 7u);
    EXPECT_EQ(r.fileOffset(), 0x1007u);
    EXPECT_EQ(*r.uintle(4), 0x0B0A0908u);
    EXPECT_EQ(r.remaining(), 0u);
}

// A read that does not fit fails, names where and how much, and leaves the position unchanged.
TEST(ByteReader, ShortReadFailsWithoutMoving) {
    struct Case {
        std::uint64_t start;
        int width;
    };
    for (const Case c : {Case{10, 2}, Case{8, 4}, Case{4, 8}, Case{11, 1}}) {
        ByteReader r(kBytes, 0x200);
        ASSERT_TRUE(r.skip(c.start));
        ParseError e{};
        switch (c.width) {
            case 1:
                e = r.u8().error();
                break;
            case 2:
                e = r.u16le().error();
                break;
            case 4:
                e = r.u32le().error();
                break;
            default:
                e = r.u64le().error();
                break;
        }
        EXPECT_EQ(e.code, ErrorCode::ShortBuffer) << c.start;
        EXPECT_EQ(e.fileOffset, 0x200 + c.start);
        EXPECT_EQ(e.value, static_cast<std::uint64_t>(c.width));
        EXPECT_EQ(e.limit, kBytes.size() - c.start);
        EXPECT_EQ(r.position(), c.start) << "a failed read must not move";
    }
}

TEST(ByteReader, BytesSkipAndSeekAreBounded) {
    ByteReader r(kBytes);
    EXPECT_FALSE(r.bytes(12));
    EXPECT_FALSE(r.skip(std::numeric_limits<std::uint64_t>::max()));
    EXPECT_FALSE(r.seek(12));
    EXPECT_EQ(r.position(), 0u);
    auto all = r.bytes(11);
    ASSERT_TRUE(all);
    EXPECT_EQ(all->size(), 11u);
    EXPECT_TRUE(r.seek(11));
    EXPECT_FALSE(r.peekAt<std::uint16_t>(10));
    EXPECT_EQ(*r.peekAt<std::uint16_t>(9), 0x0B0A);
}

TEST(FieldCursor, FirstFailureSticksAndLaterReadsDoNotMove) {
    FieldCursor c(std::span<const std::uint8_t>(kBytes).first(5), 0x40);
    EXPECT_EQ(c.u32le(), 0x04030201u);
    EXPECT_EQ(c.u16le(), 0u);  // only one byte left
    EXPECT_FALSE(c.ok());
    EXPECT_EQ(c.u8(), 0u) << "after a failure even a fitting read returns 0";
    EXPECT_EQ(c.position(), 4u);
    EXPECT_EQ(c.error().code, ErrorCode::ShortBuffer);
    EXPECT_EQ(c.error().fileOffset, 0x44u);
}

TEST(CheckedMath, OverflowIsReportedNotWrapped) {
    constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
    EXPECT_EQ(checkedAdd(kMax - 1, 1), kMax);
    EXPECT_FALSE(checkedAdd(kMax, 1));
    EXPECT_EQ(checkedMul(1ull << 32, 1ull << 31), 1ull << 63);
    EXPECT_FALSE(checkedMul(1ull << 32, 1ull << 32));
    EXPECT_TRUE(rangeFits(10, 0, 10));
    EXPECT_TRUE(rangeFits(0, 10, 10));
    EXPECT_FALSE(rangeFits(11, 0, 10));
    EXPECT_FALSE(rangeFits(8, kMax, 10));
}

TEST(ParseError, DescribeNamesCodeOffsetValueAndLimit) {
    const ParseError e{ErrorCode::PageBadCEnt, 0x7E00, 0x1F3, 0x14};
    EXPECT_EQ(e.describe(), "PageBadCEnt at 0x7e00: value 0x1f3, limit 0x14");
}

}  // namespace
}  // namespace velmarq::pst
