// A scan worker's buffer: zeros when new, its bytes kept while it does not grow.
#include "platform/page_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace velmarq::platform {
namespace {

TEST(PageBuffer, NewBytesAreZerosAndWrittenOnesAreKeptUntilItGrows) {
    PageBuffer buffer;
    auto first = buffer.first(5 << 20);
    ASSERT_EQ(first.size(), std::size_t{5} << 20);
    EXPECT_TRUE(std::all_of(first.begin(), first.end(), [](auto b) { return b == 0; }));
    std::fill(first.begin(), first.end(), std::uint8_t{0xA5});

    auto smaller = buffer.first(100);
    EXPECT_EQ(smaller.data(), first.data()) << "no new mapping for a smaller request";
    EXPECT_EQ(smaller.size(), 100u);
    EXPECT_EQ(buffer.first(5 << 20).back(), 0xA5) << "the bytes past a smaller request stay";

    auto larger = buffer.first(9 << 20);
    ASSERT_EQ(larger.size(), std::size_t{9} << 20);
    EXPECT_TRUE(std::all_of(larger.begin(), larger.end(), [](auto b) { return b == 0; }));
    larger.back() = 1;  // all of it is writable
    EXPECT_TRUE(buffer.first(0).empty());
}

}  // namespace
}  // namespace velmarq::platform
