// Save counts are of the items listed: an embedded message is counted with its parent, never on
// its own, so that written, written in part and not written add up to the items written.
#include <gtest/gtest.h>

#include <string>

#include "engine/write/save_writing.h"
#include "pst/item/item_kind.h"
#include "tests/engine/preview/mail_item_builder.h"
#include "tests/engine/write/writer_fixture.h"

namespace velmarq::engine::test {
namespace {

struct EmbeddedCase {
    const char* name;
    bool embeddedLacksProperties;  // the embedded message lost properties to damage
    ItemSaveStatus parent;
    std::uint64_t written, writtenInPart, embeddedWritten;
};

constexpr EmbeddedCase kCases[] = {
    {"whole", false, ItemSaveStatus::Written, 1, 0, 1},
    {"embedded in part", true, ItemSaveStatus::WrittenInPart, 0, 1, 0},
};

TEST(EmbeddedCounts, AnEmbeddedMessageCountsWithItsParent) {
    for (const EmbeddedCase& c : kCases) {
        SCOPED_TRACE(c.name);
        pst::DecodedItem item =
            MailItemBuilder().subject("Parent").embeddedMessage("Inner").build();
        ASSERT_EQ(item.pAttachments.size(), 1u);
        ASSERT_TRUE(item.pAttachments[0].pEmbeddedMessage);
        item.pAttachments[0].pEmbeddedMessage->notes.propertiesIncomplete =
            c.embeddedLacksProperties;
        WriterFixture f;
        const ItemSaveResult result = f.write(item);
        EXPECT_EQ(result.status, c.parent);
        EXPECT_EQ(f.counts.written(), c.written);
        EXPECT_EQ(f.counts.writtenInPart, c.writtenInPart);
        EXPECT_EQ(f.counts.embeddedWritten, c.embeddedWritten);
        EXPECT_EQ(f.counts.notWritten, 0u);
        // One item listed, one item counted.
        EXPECT_EQ(f.counts.written() + f.counts.writtenInPart + f.counts.notWritten, 1u);
        if (c.embeddedLacksProperties) {
            // The parent says what it lacks: its embedded message's properties.
            ASSERT_FALSE(result.leftOut.empty());
            EXPECT_NE(result.leftOut.back().find("embedded message \"Inner\""), std::string::npos)
                << result.leftOut.back();
        }
    }
}

}  // namespace
}  // namespace velmarq::engine::test
