// Writes handed to the thread behind reach the file in the order given, however they overlap;
// a failure of the file reaches the giver and nothing given later is written.
#include "store/pst/write_behind.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "store/pst/write_error.h"
#include "tests/support/test_bytes.h"

namespace velmarq::store {
namespace {

TEST(WriteBehind, WritesInTheOrderGivenAndReusesItsBuffers) {
    auto memory = std::make_unique<MemorySink>();
    MemorySink& file = *memory;
    MemorySink reference;
    WriteBehind behind(std::move(memory), 4096);
    for (std::uint32_t i = 0; i < 200; ++i) {
        // Each write overlaps the one before it: only the order makes the bytes.
        const std::uint64_t at = (i * 1000) % 9000;
        const auto bytes = test::noise(1500 + i % 7 * 300, i);
        reference.writeAt(at, bytes);
        if (i % 2 == 0) {
            behind.writeAt(at, bytes);
        } else {
            WriteBehind::Buffer buffer = behind.spare();
            ASSERT_EQ(buffer.size(), 4096u);
            std::copy(bytes.begin(), bytes.end(), buffer.begin());
            behind.writeOwned(at, std::move(buffer), bytes.size());
        }
    }
    behind.sync();
    EXPECT_TRUE(file.bytes() == reference.bytes());
}

class FailingAt : public OutputSink {
  public:
    explicit FailingAt(int failing) : failing_(failing) {}
    void writeAt(std::uint64_t, std::span<const std::uint8_t>) override {
        if (++writes == failing_)
            throw PstWriteError("refused", 28);
    }
    void sync() override { ++syncs; }
    void commit() override { ++commits; }
    void discard() noexcept override { ++discards; }
    int writes = 0, syncs = 0, commits = 0, discards = 0;

  private:
    int failing_;
};

TEST(WriteBehind, AFailureReachesTheGiverAndStopsTheWrites) {
    auto failing = std::make_unique<FailingAt>(3);
    FailingAt& sink = *failing;
    WriteBehind behind(std::move(failing), 64);
    const auto bytes = test::noise(64, 1);
    bool thrown = false;
    try {
        for (int i = 0; i < 1000; ++i)
            behind.writeAt(static_cast<std::uint64_t>(i) * 64, bytes);
        behind.commit();
    } catch (const PstWriteError& error) {
        thrown = true;
        EXPECT_EQ(error.errorNumber(), 28);
    }
    EXPECT_TRUE(thrown);
    EXPECT_EQ(sink.writes, 3);
    EXPECT_EQ(sink.commits, 0);
    EXPECT_THROW(behind.sync(), PstWriteError);
    EXPECT_THROW(behind.writeAt(0, bytes), PstWriteError);
    EXPECT_EQ(sink.syncs, 0);
    behind.discard();
    EXPECT_EQ(sink.discards, 1);
    EXPECT_EQ(sink.writes, 3);
}

}  // namespace
}  // namespace velmarq::store
