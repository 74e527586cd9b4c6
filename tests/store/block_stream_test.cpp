// The writer's output stream lays out each block exactly as encodeBlock does over the encoded
// bytes, whether it works inline or on its own thread, and keeps the order of every write: a
// long sequence of blocks of all sizes, in consecutive runs and after gaps, with pages written
// into what it still holds and before it, gives the file a plain write of each would give.
#include "store/pst/block_stream.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "pst/ndb/block_trailer.h"
#include "pst/ndb/crypt.h"
#include "store/pst/write_error.h"
#include "tests/support/test_bytes.h"

namespace velmarq::store {
namespace {

// The file as each block would be written by itself: encoded, laid out by encodeBlock, written.
class Reference {
  public:
    explicit Reference(const pst::Layout& layout) : layout_(layout) {}
    void block(std::uint64_t ib, std::uint64_t bid, std::vector<std::uint8_t> data,
               pst::CryptMethod crypt, std::uint16_t cbInflated) {
        pst::EncodePstBlock(data, crypt, bid);
        std::vector<std::uint8_t> out(layout_.blockSpan(static_cast<std::uint32_t>(data.size())));
        pst::encodeBlock(layout_, ib, bid, data, out, cbInflated);
        file.writeAt(ib, out);
    }
    MemorySink file;

  private:
    const pst::Layout& layout_;
};

// Drives a stream and the reference alike through some 12 MB of blocks and pages.
void writeBoth(const pst::Layout& layout, BlockStream& stream, Reference& reference) {
    std::uint64_t ib = 0x4400;
    std::uint64_t bid = 4;
    std::uint32_t seed = 7;
    for (int i = 0; i < 3000; ++i) {
        const std::uint32_t size = 1 + (seed * 2654435761u) % layout.maxReadableBlock();
        const auto data = test::noise(size, seed++);
        const auto crypt = static_cast<pst::CryptMethod>(i % 3);
        const auto cbInflated = static_cast<std::uint16_t>(i % 5 == 0 ? size : 0);
        if (i % 4 == 1) {
            // Handed over with an owner that the caller lets go at once: the stream keeps what
            // it has still to read.
            auto owner = std::make_shared<const std::vector<std::uint8_t>>(data);
            const std::span<const std::uint8_t> held(*owner);
            stream.writeBlock(ib, bid, held, crypt, cbInflated, owner);
        } else {
            stream.writeBlock(ib, bid, data, crypt, cbInflated);
        }
        reference.block(ib, bid, data, crypt, cbInflated);
        const std::uint64_t placedAt = ib;
        ib += layout.blockSpan(size);
        bid += 4;
        if (i % 97 == 0)
            ib += 4096;  // a gap, as at a section's end
        if (i % 29 == 0) {
            // A page placed among the blocks: right after them, or past a gap that a run
            // reaching the next block would span. The run must not write over it.
            const auto page = test::noise(512, seed++);
            const std::uint64_t at = i % 58 == 0 ? ib : ib + 1024;
            stream.writeAt(at, page);
            reference.file.writeAt(at, page);
            ib = at + 512 + (i % 87 == 0 ? 2048 : 0);
        }
        if (i % 41 == 0) {
            // A map page over what was just written, or far before it.
            const auto page = test::noise(512, seed++);
            const std::uint64_t at = i % 82 == 0 ? placedAt : 512;
            stream.writeAt(at, page);
            reference.file.writeAt(at, page);
        }
    }
    const auto header = test::noise(564, seed);
    stream.writeAt(0, header);
    reference.file.writeAt(0, header);
}

TEST(BlockStream, LaysOutBlocksAsEachWrittenByItself) {
    for (const pst::Layout* layout : {&pst::Layout::ansi(), &pst::Layout::unicode()})
        for (const BlockEncoding mode : {BlockEncoding::Inline, BlockEncoding::Background}) {
            SCOPED_TRACE(std::string(layout->isAnsi() ? "ANSI" : "Unicode") +
                         (mode == BlockEncoding::Inline ? " inline" : " background"));
            auto memory = std::make_unique<MemorySink>();
            MemorySink& file = *memory;
            Reference reference(*layout);
            {
                BlockStream stream(std::move(memory), *layout, mode);
                writeBoth(*layout, stream, reference);
                stream.sync();
                ASSERT_EQ(file.bytes().size(), reference.file.bytes().size());
                EXPECT_TRUE(file.bytes() == reference.file.bytes());
            }
        }
}

// The blocks of one value, read where they lie: each owner is held until its bytes are laid out,
// and let go then, so that a save does not keep every attachment it has written.
TEST(BlockStream, HeldBytesAreKeptUntilLaidOutAndNoLonger) {
    const pst::Layout& layout = pst::Layout::unicode();
    auto memory = std::make_unique<MemorySink>();
    MemorySink& file = *memory;
    Reference reference(layout);
    BlockStream stream(std::move(memory), layout, BlockEncoding::Background);
    std::vector<std::weak_ptr<const std::vector<std::uint8_t>>> owners;
    std::uint64_t ib = 0x4400;
    std::uint64_t bid = 4;
    for (std::uint32_t value = 0; value < 24; ++value) {
        auto owner = std::make_shared<const std::vector<std::uint8_t>>(
            test::noise(700 * 1024 + value * 1000, value));
        owners.push_back(owner);
        const std::span<const std::uint8_t> bytes(*owner);
        for (std::size_t at = 0; at < bytes.size(); at += 8176, bid += 4) {
            const auto block = bytes.subspan(at, std::min<std::size_t>(8176, bytes.size() - at));
            stream.writeBlock(ib, bid, block, pst::NDB_CRYPT_PERMUTE, 0, owner);
            reference.block(ib, bid, {block.begin(), block.end()}, pst::NDB_CRYPT_PERMUTE, 0);
            ib += layout.blockSpan(static_cast<std::uint32_t>(block.size()));
        }
    }
    // Some 17 MB handed over, with at most five batches of 2 MB waiting or under way: the first
    // values' batch has gone through.
    EXPECT_TRUE(owners.front().expired()) << "an owner held after its bytes were laid out";
    stream.sync();
    for (const auto& owner : owners)
        EXPECT_TRUE(owner.expired());
    EXPECT_TRUE(file.bytes() == reference.file.bytes());
}

// An output that refuses its second write.
class RefusingSink : public OutputSink {
  public:
    void writeAt(std::uint64_t, std::span<const std::uint8_t>) override {
        if (++writes == 2)
            throw PstWriteError("refused");
    }
    void sync() override {}
    void commit() override { ++commits; }
    void discard() noexcept override {}
    int writes = 0;
    int commits = 0;
};

// A failure met on the stream's own thread reaches the writer's thread, by commit at the latest,
// and nothing is committed after it.
TEST(BlockStream, AFailureOfTheOutputReachesTheWriter) {
    for (const BlockEncoding mode : {BlockEncoding::Inline, BlockEncoding::Background}) {
        auto refusing = std::make_unique<RefusingSink>();
        RefusingSink& sink = *refusing;
        BlockStream stream(std::move(refusing), pst::Layout::unicode(), mode);
        bool thrown = false;
        try {
            std::uint64_t ib = 0x4400;
            for (std::uint64_t bid = 4; bid < 4 * 3000; bid += 4, ib += 8192 + 4096)
                stream.writeBlock(ib, bid, test::noise(8000, 1), 1, 0);
            stream.commit();
        } catch (const PstWriteError&) {
            thrown = true;
        }
        EXPECT_TRUE(thrown);
        EXPECT_EQ(sink.commits, 0);
        EXPECT_THROW(stream.commit(), PstWriteError);
        EXPECT_EQ(sink.commits, 0);
    }
}

}  // namespace
}  // namespace velmarq::store
