// The decode-ahead window: what an item holds counts every text and byte value it carries, and a
// window given a small byte limit holds back the workers, yet still hands over every item in the
// walk's order, one larger than the limit included.
#include "engine/load/decode_ahead.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "pst/index/scan_index.h"
#include "tests/engine/core/fake_node_decoding.h"

namespace velmarq::engine::test {
namespace {

using namespace std::chrono_literals;

TEST(HeldBytes, CountTheBodiesRecipientsAndAttachmentsOfAnItem) {
    pst::DecodedItem item = Mail(std::string(1000, 's'), std::string(1 << 20, 'b'));
    item.pMessage->pszHtml = pst::RawValue(std::vector<std::uint8_t>(100'000, 'h'));
    item.pMessage->pbRtfCompressed = pst::RawValue(std::vector<std::uint8_t>(50'000, 'r'));
    item.pRecipients.emplace_back().pszDisplayName = std::string(10'000, 'n');
    pst::AttachmentRecord& attachment = item.pAttachments.emplace_back();
    attachment.pbData = pst::RawValue(std::vector<std::uint8_t>(30'000, 'a'));
    attachment.pEmbeddedMessage =
        std::make_unique<pst::DecodedItem>(Mail(std::nullopt, std::string(20'000, 'e')));
    const std::uint64_t values = 1000 + (1 << 20) + 100'000 + 50'000 + 10'000 + 30'000 + 20'000;
    EXPECT_GE(HeldBytesOf(item), values);
    EXPECT_LT(HeldBytesOf(item), values + 64 * 1024);  // the records themselves, a few KB
}

// Each node's data block is its place in the list; its decode is a mail whose body has that
// place's size and names it. Decodes are counted across the workers' decoders.
class SizedMails : public NodeDecoding {
  public:
    SizedMails(const std::vector<std::size_t>& sizes, std::atomic<int>& decodes)
        : sizes_(sizes), decodes_(decodes) {}
    std::optional<pst::DecodedItem> decode(const pst::NodeRecord& node) override {
        ++decodes_;
        return Mail(std::nullopt, bodyOf(node.dataBlock, sizes_[node.dataBlock]));
    }
    static std::string bodyOf(std::size_t place, std::size_t size) {
        std::string body = std::to_string(place) + ":";
        body.resize(size, 'x');
        return body;
    }

  private:
    const std::vector<std::size_t>& sizes_;
    std::atomic<int>& decodes_;
};

// count top-level nodes, the i-th naming data block i (a SizedMails place).
std::vector<pst::NodeIndex> appendMailNodes(pst::PstScanIndex& index, std::size_t count) {
    std::vector<pst::NodeIndex> nodes;
    for (std::size_t i = 0; i < count; ++i) {
        pst::NodeRecord record;
        record.nid = 0x24 + 0x20 * i;
        record.dataBlock = static_cast<pst::BlockHandle>(i);
        nodes.push_back(index.nodes().appendTopLevel(record));
    }
    return nodes;
}

TEST(DecodeAheadWindow, HoldsBackAtItsByteLimitAndStillHandsOverEveryItemInOrder) {
    constexpr std::size_t kItem = 40 * 1024;
    constexpr std::size_t kLimit = 64 * 1024;
    std::vector<std::size_t> sizes(20, kItem);
    sizes[5] = 1 << 20;  // alone more than the limit
    pst::PstScanIndex index{pst::Layout::unicode()};
    const std::vector<pst::NodeIndex> nodes = appendMailNodes(index, sizes.size());
    std::atomic<int> decodes{0};
    DecodeAhead ahead(
        index.nodes(), [&] { return std::make_unique<SizedMails>(sizes, decodes); },
        [](pst::NodeIndex) { return true; },
        DecodeAhead::Limits{.workers = 2, .items = 32, .bytes = kLimit});

    for (std::size_t i = 0; i < nodes.size(); ++i) {
        auto taken = ahead.take(nodes[i]);
        ASSERT_TRUE(taken && *taken) << "item " << i;
        ASSERT_TRUE((*taken)->pMessage && (*taken)->pMessage->pszBody);
        EXPECT_EQ(*(*taken)->pMessage->pszBody, SizedMails::bodyOf(i, sizes[i])) << "item " << i;
        if (i == 0) {
            // Past the limit the workers wait: two items held reach it, and each worker may
            // have had one more under way. Given time, they go no further.
            std::this_thread::sleep_for(300ms);
            EXPECT_LE(decodes.load(), 1 + 2 + 2);
        }
    }
    EXPECT_EQ(decodes.load(), static_cast<int>(sizes.size()));
}

// Workers kept back for room are woken only once half of it is free, so small windows, a byte
// limit every item passes, and nodes the walk leaves out must still never leave the walk waiting.
TEST(DecodeAheadWindow, SmallWindowsHandOverEveryItemTheWalkTakes) {
    struct Case {
        unsigned workers;
        std::size_t items;
        std::uint64_t bytes;
    };
    const Case cases[] = {{1, 1, 1 << 20}, {2, 1, 1 << 20}, {3, 2, 1 << 20},
                          {4, 3, 1 << 20}, {8, 5, 1 << 20}, {8, 32, 1}};
    std::vector<std::size_t> sizes(400, 100);
    pst::PstScanIndex index{pst::Layout::unicode()};
    const std::vector<pst::NodeIndex> nodes = appendMailNodes(index, sizes.size());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.workers << " workers, " << c.items << " items");
        std::atomic<int> decodes{0};
        DecodeAhead ahead(
            index.nodes(), [&] { return std::make_unique<SizedMails>(sizes, decodes); },
            [](pst::NodeIndex) { return true; },
            DecodeAhead::Limits{.workers = c.workers, .items = c.items, .bytes = c.bytes});
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            if (i % 7 == 3 || ((i / 50) % 2 == 1 && i % 50 < 20))
                continue;  // left out by the walk: dropped when a later node is taken
            auto taken = ahead.take(nodes[i]);
            ASSERT_TRUE(taken && *taken) << "item " << i;
            ASSERT_TRUE((*taken)->pMessage && (*taken)->pMessage->pszBody);
            ASSERT_EQ(*(*taken)->pMessage->pszBody, SizedMails::bodyOf(i, sizes[i]))
                << "item " << i;
        }
    }
}

}  // namespace
}  // namespace velmarq::engine::test
