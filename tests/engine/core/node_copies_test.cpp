// A node whose chosen copy does not decode, or decodes short, is decoded from its other copies in
// the order kept; a copy that decodes whole ends the search, and a node decoding whole from its
// own copy reads no other.
#include <gtest/gtest.h>

#include "engine/core/node_copies.h"
#include "tests/engine/core/fake_node_decoding.h"

namespace velmarq::engine::test {
namespace {

using pst::BlockHandle;

// A mail that lacks `lacking` things (pages or tables that could not be read).
FakeNodeDecoding::Builder mailLacking(const std::string& subject, unsigned lacking) {
    return [subject, lacking] {
        pst::DecodedItem item = Mail(subject, "body");
        item.notes.partial = lacking > 0;
        item.notes.unreadableAttachmentObjects = lacking > 1 ? lacking - 1 : 0;
        return item;
    };
}

TEST(NodeCopies, OtherCopiesAreTriedOnlyWhenTheChosenOneLacksSomething) {
    struct Case {
        const char* what;
        std::vector<std::pair<BlockHandle, int>> copies;  // data block, what it lacks (-1: fails)
        const char* subject;                              // of the item kept; "" for none
        std::vector<BlockHandle> decoded;
    };
    const Case cases[] = {
        {"a whole decode reads no other copy", {{1, 0}, {2, 0}}, "copy 1", {1}},
        {"a copy that does not decode gives way to the next",
         {{1, -1}, {2, 0}, {3, 0}},
         "copy 2",
         {1, 2}},
        {"a short copy gives way to a whole one", {{1, 2}, {2, 0}}, "copy 2", {1, 2}},
        {"the copy lacking least wins, the first among equals",
         {{1, 3}, {2, 1}, {3, 1}, {4, 2}},
         "copy 2",
         {1, 2, 3, 4}},
        {"a short copy stays when no other does better", {{1, 1}, {2, -1}}, "copy 1", {1, 2}},
        {"nothing decodes", {{1, -1}, {2, -1}}, "", {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeNodeDecoding decoder;
        pst::NodeTree tree;
        std::vector<pst::NodeCopy> others;
        for (const auto& [block, lacking] : c.copies) {
            if (lacking >= 0)
                decoder.set(block, mailLacking("copy " + std::to_string(block),
                                               static_cast<unsigned>(lacking)));
            if (block != c.copies.front().first)
                others.push_back({block, pst::kNoBlock});
        }
        const pst::NodeIndex node = tree.appendTopLevel(
            {.nid = 0x200024, .nidParent = 0, .dataBlock = c.copies.front().first});
        tree.setOtherCopies(node, others);

        const std::optional<pst::DecodedItem> item = DecodeNodeCopies(tree, node, decoder);
        ASSERT_EQ(item.has_value(), std::string(c.subject) != "");
        if (item) {
            EXPECT_EQ(item->pMessage->pSubject->pszText.value_or(""), c.subject);
        }
        EXPECT_EQ(decoder.decoded, c.decoded);
    }
}

}  // namespace
}  // namespace velmarq::engine::test
