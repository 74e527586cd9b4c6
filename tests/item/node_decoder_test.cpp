// Node decoding over synthetic files in every layout and both index kinds: recipients,
// attachments, attachment objects, embedded messages and their bounds, folder names.
#include "pst/item/node_decoder.h"

#include <gtest/gtest.h>

#include "pst/item/folder_map.h"
#include "pst/ltp/context_writer.h"
#include "pst/ltp/property_types.h"
#include "tests/ltp/ltp_test_support.h"
#include "tests/support/ltp_fixtures.h"
#include "tests/support/opened_pst.h"
#include "tests/support/test_bytes.h"

namespace velmarq::pst {
namespace {

using test::le32;
using test::OpenedPst;
using test::PstBuilder;

PropertyToWrite text(std::uint16_t id, const char* s) {
    return {id, PT_UNICODE, {test::utf16(s), 0, std::nullopt}};
}
PropertyToWrite number(std::uint16_t id, std::uint32_t v) {
    return {id, PT_LONG, {le32(v), 0, std::nullopt}};
}
PropertyToWrite binary(std::uint16_t id, std::vector<std::uint8_t> v) {
    return {id, PT_BINARY, {std::move(v), 0, std::nullopt}};
}
PropertyToWrite object(std::uint16_t id, std::uint32_t nid, std::uint32_t size = 100) {
    auto v = le32(nid);
    auto sizeBytes = le32(size);
    v.insert(v.end(), sizeBytes.begin(), sizeBytes.end());
    return {id, PT_OBJECT, {v, 0, std::nullopt}};
}

// Property ids must be written in order.
std::uint64_t addContext(PstBuilder& b, const Layout& layout, std::vector<PropertyToWrite> props) {
    std::sort(props.begin(), props.end(), [](auto& x, auto& y) { return x.id < y.id; });
    return test::addHeap(b, encodePropertyContext(layout, props).pages);
}

ValueToWrite tcText(const char* s) {
    return {test::utf16(s), 0, std::nullopt};
}
ValueToWrite tcNumber(std::uint32_t v) {
    return {le32(v), 0, std::nullopt};
}

struct Recipient {
    std::uint32_t type;
    const char* name;  // null: no display name
};

std::uint64_t addRecipientTable(PstBuilder& b, const Layout& layout,
                                const std::vector<Recipient>& recipients) {
    const std::vector<ColumnToWrite> columns = {
        {0x0C15, PT_LONG}, {0x3001, PT_UNICODE}, {0x3002, PT_UNICODE}, {0x3003, PT_UNICODE}};
    std::vector<RowToWrite> rows;
    std::uint32_t id = 1;
    for (const Recipient& r : recipients) {
        RowToWrite row{id++,
                       0,
                       {tcNumber(r.type), r.name ? tcText(r.name) : ValueToWrite{}, tcText("SMTP"),
                        tcText("x@example.com")},
                       {}};
        row.present = {true, r.name != nullptr, true, true};
        rows.push_back(row);
    }
    return test::addHeap(b, encodeTableContext(layout, columns, rows).pages);
}

// An attachment table with one row per row id, each naming its attachment object.
std::uint64_t addAttachmentTable(PstBuilder& b, const Layout& layout,
                                 const std::vector<std::uint32_t>& rowIds) {
    const std::vector<ColumnToWrite> columns = {{0x0E20, PT_LONG}, {0x3704, PT_UNICODE}};
    std::vector<RowToWrite> rows;
    for (std::uint32_t id : rowIds)
        rows.push_back({id, 0, {tcNumber(id), tcText("row.txt")}, {}});
    return test::addHeap(b, encodeTableContext(layout, columns, rows).pages);
}

struct Built {
    std::unique_ptr<OpenedPst> file;
    NodeRecord node;
};

Built open(PstBuilder& b, const test::LtpVariant& v, std::uint64_t pc, std::uint64_t subs,
           std::uint64_t nid = 0x200024) {
    Built out;
    out.file = std::make_unique<OpenedPst>(b, v.treeIndex);
    out.node.nid = nid;
    out.node.dataBlock = out.file->handle(pc);
    out.node.subnodeBlock = subs ? out.file->handle(subs) : kNoBlock;
    return out;
}

ItemDecodeSettings settingsOf(const test::LtpVariant& v) {
    ItemDecodeSettings s;
    s.profile =
        DecodeProfile::of(*v.layout, v.treeIndex ? ScanProcedure::Advance : ScanProcedure::Normal);
    return s;
}

Expected<DecodedItem> decode(Built& built, const ItemDecodeSettings& settings) {
    auto r = built.file->reader();
    return DecodeTreeNode(r, built.node, settings);
}

TEST(NodeDecoder, ANodeWithoutSubnodesHasNoRecipientsOrAttachments) {
    for (const auto& v : test::ltpVariants()) {
        PstBuilder b(*v.layout, v.crypt);
        const auto pc = addContext(b, *v.layout, {text(0x001A, "IPM.Note"), text(0x0037, "Hi")});
        Built built = open(b, v, pc, 0);
        auto item = decode(built, settingsOf(v));
        ASSERT_TRUE(item) << test::variantName(v);
        EXPECT_EQ(item->nItemKind, ITEM_KIND_MAIL);
        EXPECT_EQ(item->pMessage->pSubject->pszText, "Hi");
        EXPECT_TRUE(item->pRecipients.empty());
        EXPECT_TRUE(item->pAttachments.empty());
        EXPECT_FALSE(item->notes.partial);
    }
}

TEST(NodeDecoder, RecipientsAreReadWheneverTheTableExists) {
    for (const auto& v : test::ltpVariants()) {
        PstBuilder b(*v.layout, v.crypt);
        const auto pc = addContext(b, *v.layout, {text(0x001A, "IPM.Note")});
        const auto table = addRecipientTable(b, *v.layout, {{1, "Ann"}, {2, "Bo"}});
        const auto subs = test::addSubnodeList(b, *v.layout, {{0x692, table, 0}});
        Built built = open(b, v, pc, subs);
        auto item = decode(built, settingsOf(v));
        ASSERT_TRUE(item) << test::variantName(v);
        EXPECT_FALSE(item->pMessage) << "only a class";
        ASSERT_EQ(item->pRecipients.size(), 2u);
        EXPECT_EQ(item->pRecipients[0].pszDisplayName, "Ann");
        EXPECT_EQ(item->pRecipients[1].nRecipientType, 2);
        EXPECT_EQ(item->pRecipients[1].pszEmailAddress, "x@example.com");
    }
}

TEST(NodeDecoder, TheToFlagFollowsTheLastToRow) {
    const test::LtpVariant v = test::ltpVariants()[2];
    for (bool completeLast : {false, true}) {
        PstBuilder b(*v.layout, v.crypt);
        const auto pc = addContext(b, *v.layout, {text(0x001A, "IPM.Note")});
        std::vector<Recipient> rows = {{1, "Ann"}, {1, nullptr}};
        if (completeLast)
            std::swap(rows[0], rows[1]);
        const auto table = addRecipientTable(b, *v.layout, rows);
        const auto subs = test::addSubnodeList(b, *v.layout, {{0x692, table, 0}});
        Built built = open(b, v, pc, subs);
        auto item = decode(built, settingsOf(v));
        ASSERT_TRUE(item);
        EXPECT_EQ(item->bToRecipientComplete, completeLast);
        EXPECT_FALSE(item->bCcRecipientComplete);
    }
}

TEST(NodeDecoder, RowsWithoutObjectsKeepWhatTheirRowGave) {
    for (const auto& v : test::ltpVariants()) {
        PstBuilder b(*v.layout, v.crypt);
        const auto pc = addContext(b, *v.layout, {text(0x001A, "IPM.Note"), text(0x0037, "S")});
        const auto table = addAttachmentTable(b, *v.layout, {0x8025, 0x8045, 0x8065});
        const auto a1 = addContext(
            b, *v.layout, {binary(0x3701, {1, 2, 3}), text(0x3707, "one.bin"), number(0x3007, 99)});
        const auto a2 = addContext(b, *v.layout, {binary(0x3701, {4, 5}), text(0x3707, "two.bin")});
        const auto subs = test::addSubnodeList(
            b, *v.layout, {{0x671, table, 0}, {0x8025, a1, 0}, {0x8045, a2, 0}});
        Built built = open(b, v, pc, subs);
        auto item = decode(built, settingsOf(v));
        ASSERT_TRUE(item) << test::variantName(v);
        ASSERT_EQ(item->pAttachments.size(), 3u);
        EXPECT_EQ(item->pAttachments[0].pszLongFilename, "one.bin");
        EXPECT_EQ(item->pAttachments[0].cbData, 3u);
        EXPECT_EQ(item->pAttachments[1].pbData->size(), 2u);
        const AttachmentRecord& third = item->pAttachments[2];
        EXPECT_EQ(third.pszFilename, "row.txt");
        EXPECT_EQ(third.nAttachSize, 0x8065u);
        EXPECT_FALSE(third.pbData) << "a lost content stays missing";
        EXPECT_EQ(item->notes.unreadableAttachmentObjects, 1u);
        EXPECT_TRUE(item->notes.partial);
        EXPECT_FALSE(item->pftCreationTime) << "an attachment's time is not the message's";
    }
}

TEST(NodeDecoder, AnItemWithoutMessageRecordKeepsAnEmptyOrUnreadableAttachmentTable) {
    for (const auto& v : test::ltpVariants()) {
        for (bool unreadable : {false, true}) {
            PstBuilder b(*v.layout, v.crypt);
            const auto pc = addContext(b, *v.layout, {text(0x001A, "IPM.Contact")});
            const auto table =
                unreadable ? b.addBlock(test::noise(64, 3)) : addAttachmentTable(b, *v.layout, {});
            const auto subs = test::addSubnodeList(b, *v.layout, {{0x671, table, 0}});
            Built built = open(b, v, pc, subs);
            auto item = decode(built, settingsOf(v));
            ASSERT_TRUE(item) << test::variantName(v) << unreadable;
            EXPECT_EQ(item->nItemKind, ITEM_KIND_CONTACT);
            EXPECT_TRUE(item->pAttachments.empty());
            EXPECT_EQ(item->notes.attachmentTableUnreadable, unreadable);
        }
    }
}

// A chain of messages, each embedded in an attachment of the one above; level 0 is the node.
struct Chain {
    std::uint64_t pc, subs;
};

Chain addChain(PstBuilder& b, const Layout& layout, int levels) {
    const auto table = addAttachmentTable(b, layout, {0x8025});
    Chain below{0, 0};
    for (int level = levels - 1; level >= 0; --level) {
        const std::string subject = "level " + std::to_string(level);
        const auto pc =
            addContext(b, layout, {text(0x001A, "IPM.Note"), text(0x0037, subject.c_str())});
        if (!below.pc) {
            below = {pc, 0};
            continue;
        }
        const auto objectSubs = test::addSubnodeList(b, layout, {{0x2A1, below.pc, below.subs}});
        const auto attachment = addContext(b, layout, {object(0x3701, 0x2A1), number(0x3705, 5)});
        const auto subs =
            test::addSubnodeList(b, layout, {{0x671, table, 0}, {0x8025, attachment, objectSubs}});
        below = {pc, subs};
    }
    return below;
}

TEST(NodeDecoder, EmbeddedMessagesAreChildrenDownToTheDepthBound) {
    for (const auto& v : test::ltpVariants()) {
        PstBuilder b(*v.layout, v.crypt);
        const Chain chain = addChain(b, *v.layout, 12);
        Built built = open(b, v, chain.pc, chain.subs);
        auto item = decode(built, settingsOf(v));
        ASSERT_TRUE(item) << test::variantName(v);
        const DecodedItem* at = &*item;
        int depth = 0;
        while (!at->pAttachments.empty() && at->pAttachments[0].pEmbeddedMessage) {
            EXPECT_TRUE(at->pAttachments[0].bEmbedded);
            at = at->pAttachments[0].pEmbeddedMessage.get();
            ++depth;
            EXPECT_EQ(at->pMessage->pSubject->pszText, "level " + std::to_string(depth));
        }
        EXPECT_EQ(depth, 8) << test::variantName(v);
        ASSERT_EQ(at->pAttachments.size(), 1u);
        EXPECT_TRUE(at->pAttachments[0].bEmbedded) << "the attachment still says what it held";
        EXPECT_EQ(at->notes.embeddedNotDecoded, 1u);
        EXPECT_TRUE(item->notes.partial);
    }
}

TEST(NodeDecoder, AMessageEmbeddedInItselfEnds) {
    for (const auto& v : test::ltpVariants()) {
        PstBuilder b(*v.layout, v.crypt);
        const auto table = addAttachmentTable(b, *v.layout, {0x8025});
        const auto pc = addContext(b, *v.layout, {text(0x001A, "IPM.Note"), text(0x0037, "me")});
        const auto attachment =
            addContext(b, *v.layout, {object(0x3701, 0x2A1), number(0x3705, 5)});
        // The embedded message is the node's own context again.
        const auto inner = test::addSubnodeList(b, *v.layout, {{0x671, table, 0}});
        const auto objectSubs = test::addSubnodeList(b, *v.layout, {{0x2A1, pc, inner}});
        const auto innerAttachment = test::addSubnodeList(
            b, *v.layout, {{0x671, table, 0}, {0x8025, attachment, objectSubs}});
        Built built = open(b, v, pc, innerAttachment);
        auto item = decode(built, settingsOf(v));
        ASSERT_TRUE(item) << test::variantName(v);
        ASSERT_EQ(item->pAttachments.size(), 1u);
        EXPECT_TRUE(item->pAttachments[0].bEmbedded);
        EXPECT_FALSE(item->pAttachments[0].pEmbeddedMessage)
            << "the same context is not read again";
        EXPECT_EQ(item->notes.embeddedNotDecoded, 1u);
    }
}

// An OLE object (method 6): its bytes are the whole data of the sub-node its object value names,
// read through the attachment's sub-nodes, in a data tree when they are large.
struct OleCase {
    std::string name;
    std::size_t size = 0;
    std::uint32_t storedSize = 0;    // ulSize as stored; 0 says nothing
    std::uint32_t namedNid = 0x2A1;  // the sub-node the value names
    bool whole = true;               // the bytes read back
};

TEST(NodeDecoder, AnOleObjectsBytesAreReadWholeOrNotAtAll) {
    const std::vector<OleCase> cases = {
        {"OneBlock", 5000, 5000, 0x2A1, true},    {"DataTree", 260096, 260096, 0x2A1, true},
        {"SizeNotStored", 300, 0, 0x2A1, true},   {"MissingSubnode", 300, 300, 0x2C1, false},
        {"SizeMismatch", 300, 301, 0x2A1, false},
    };
    for (const auto& v : test::ltpVariants()) {
        for (const OleCase& c : cases) {
            const std::string what = test::variantName(v) + " " + c.name;
            PstBuilder b(*v.layout, v.crypt);
            const auto pc = addContext(b, *v.layout, {text(0x001A, "IPM.Note")});
            const auto table = addAttachmentTable(b, *v.layout, {0x8025});
            const std::vector<std::uint8_t> bytes = test::noise(c.size, 9);
            const auto data = b.addDataTree(bytes);
            const auto objectSubs = test::addSubnodeList(b, *v.layout, {{0x2A1, data, 0}});
            const auto attachment =
                addContext(b, *v.layout,
                           {object(0x3701, c.namedNid, c.storedSize), number(0x3705, 6),
                            text(0x3001, "Chart in the body")});
            const auto subs = test::addSubnodeList(
                b, *v.layout, {{0x671, table, 0}, {0x8025, attachment, objectSubs}});
            Built built = open(b, v, pc, subs);
            auto item = decode(built, settingsOf(v));
            ASSERT_TRUE(item) << what;
            ASSERT_EQ(item->pAttachments.size(), 1u) << what;
            const AttachmentRecord& a = item->pAttachments[0];
            EXPECT_TRUE(a.bObject) << what;
            EXPECT_FALSE(a.bEmbedded) << what;
            EXPECT_EQ(a.pszDisplayName, "Chart in the body") << what;
            EXPECT_FALSE(item->pszDisplayName) << what << ": the attachment's name is its own";
            EXPECT_EQ(a.bDataUnreadable, !c.whole) << what;
            EXPECT_EQ(item->notes.partial, !c.whole) << what;
            if (c.whole) {
                ASSERT_TRUE(a.pbData) << what;
                EXPECT_EQ(a.pbData->size(), c.size) << what;
                EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), a.pbData->data())) << what;
                EXPECT_EQ(a.cbData, c.size) << what;
            } else {
                EXPECT_FALSE(a.pbData) << what << ": never the reference in place of the bytes";
                EXPECT_EQ(a.cbData, 0u) << what;
            }
        }
    }
}

// The tree view's load leaves contents unread; an object's is said to be unread, not lost.
TEST(NodeDecoder, AnOleObjectLeftUnreadOnRequestIsNotLost) {
    const test::LtpVariant v = test::ltpVariants()[0];
    PstBuilder b(*v.layout, v.crypt);
    const auto pc = addContext(b, *v.layout, {text(0x001A, "IPM.Note")});
    const auto table = addAttachmentTable(b, *v.layout, {0x8025});
    const auto data = b.addDataTree(test::noise(70, 2));
    const auto objectSubs = test::addSubnodeList(b, *v.layout, {{0x2A1, data, 0}});
    const auto attachment =
        addContext(b, *v.layout, {object(0x3701, 0x2A1, 70), number(0x3705, 6)});
    const auto subs =
        test::addSubnodeList(b, *v.layout, {{0x671, table, 0}, {0x8025, attachment, objectSubs}});
    Built built = open(b, v, pc, subs);
    ItemDecodeSettings settings = settingsOf(v);
    settings.options.skipAttachmentData = true;
    auto item = decode(built, settings);
    ASSERT_TRUE(item);
    ASSERT_EQ(item->pAttachments.size(), 1u);
    EXPECT_TRUE(item->pAttachments[0].bDataNotRead);
    EXPECT_FALSE(item->pAttachments[0].bDataUnreadable);
    EXPECT_FALSE(item->pAttachments[0].pbData);
}

// Whatever of an item's sub-node tree cannot be read is noted, apart from values lost in a tree
// that was read: a compressed list is read as a plain one.
TEST(NodeDecoder, WhatTheSubnodesHoldIsReadOrNotedAsLost) {
    enum class Damage {
        None,
        Compressed,       // the list stored zlib-compressed
        ListNotFound,     // bidSub names a block the index lacks
        NotAList,         // bidSub names a data block
        NestedListLost,   // an entry's own list is not a list
        ValueUnreadable,  // the headers' sub-node is listed, its block lies past the file's end
    };
    const struct {
        const char* name;
        Damage damage;
        bool treeLost;
        bool valuesLost;
        std::size_t recipients;
        bool headers;
    } cases[] = {
        {"intact", Damage::None, false, false, 1, true},
        {"compressed", Damage::Compressed, false, false, 1, true},
        {"list not found", Damage::ListNotFound, true, false, 0, false},
        {"not a list", Damage::NotAList, true, false, 0, false},
        {"nested list lost", Damage::NestedListLost, true, false, 1, true},
        {"value unreadable", Damage::ValueUnreadable, false, true, 1, false},
    };
    constexpr std::uint32_t kHeadersNid = 0x8065;
    for (const auto& v : test::ltpVariants())
        for (const auto& c : cases) {
            if (c.damage == Damage::Compressed && v.layout->isAnsi())
                continue;  // the ANSI layout has no compression
            SCOPED_TRACE(test::variantName(v) + ", " + c.name);
            PstBuilder b(*v.layout, v.crypt);
            const auto pc = addContext(
                b, *v.layout,
                {text(0x001A, "IPM.Note"),
                 {0x007D, PT_UNICODE, {test::utf16("Received: here"), kHeadersNid, std::nullopt}}});
            const auto headers = b.addBlock(test::utf16("Received: here"));
            const auto table = addRecipientTable(b, *v.layout, {{1, "Ann"}});
            std::vector<SlEntry> entries = {{0x692, table, 0}, {kHeadersNid, headers, 0}};
            if (c.damage == Damage::NestedListLost)
                entries.push_back({0x8085, headers, headers});
            const auto plain = encodeSlBlock(*v.layout, entries);
            const auto subs = c.damage == Damage::Compressed ? b.addCompressedSubnodeBlock(plain)
                                                             : b.addSubnodeBlock(plain);
            std::vector<std::uint8_t> bytes = b.build();
            test::BuildMap map = b.map();
            if (c.damage == Damage::ValueUnreadable)
                for (auto& placed : map.blocks)
                    if (placed.bid == headers)
                        placed.ib = bytes.size() + 0x10000;
            Built built;
            built.file = std::make_unique<OpenedPst>(std::move(bytes), map, v.treeIndex);
            built.node.nid = 0x200024;
            built.node.dataBlock = built.file->handle(pc);
            built.node.subnodeBlock = built.file->handle(subs);
            if (c.damage == Damage::ListNotFound) {
                built.node.subnodeBlock = kNoBlock;
                built.node.subnodeBlockLost = true;
            } else if (c.damage == Damage::NotAList) {
                built.node.subnodeBlock = built.file->handle(table);
            }
            auto item = decode(built, settingsOf(v));
            ASSERT_TRUE(item);
            EXPECT_EQ(item->notes.subnodesUnreadable, c.treeLost);
            EXPECT_EQ(item->notes.propertiesIncomplete, c.valuesLost);
            EXPECT_EQ(item->notes.partial, c.treeLost || c.valuesLost);
            EXPECT_EQ(item->pRecipients.size(), c.recipients);
            const auto kept = item->pMessage ? item->pMessage->pszTransportMessageHeaders
                                             : std::optional<std::string>();
            EXPECT_EQ(kept, c.headers ? std::optional<std::string>("Received: here")
                                      : std::optional<std::string>());
        }
}

// A folder is known by its id's type, with or without the content counts; a message with the
// same properties is no folder.
TEST(NodeDecoder, FolderNodesAreFoldersWithoutTheirCounts) {
    struct Row {
        std::uint64_t nid;
        bool counts;
        bool folder;
    };
    const Row rows[] = {{0x8022, false, true},
                        {0x8023, false, true},
                        {0x8022, true, true},
                        {0x200024, false, false}};
    for (const auto& v : test::ltpVariants())
        for (const Row& r : rows) {
            SCOPED_TRACE(test::variantName(v) + " nid " + std::to_string(r.nid));
            PstBuilder b(*v.layout, v.crypt);
            std::vector<PropertyToWrite> props = {text(0x3001, "Calendar"),
                                                  text(0x3613, "IPF.Appointment")};
            if (r.counts) {
                props.push_back(number(0x3602, 1));
                props.push_back(number(0x3603, 0));
            }
            const auto pc = addContext(b, *v.layout, props);
            Built built = open(b, v, pc, 0, r.nid);
            auto item = decode(built, settingsOf(v));
            ASSERT_TRUE(item);
            EXPECT_EQ(item->pStoreFolder != nullptr, r.folder);
            EXPECT_EQ(item->pszDisplayName, "Calendar");
            EXPECT_EQ(item->nItemKind, ITEM_KIND_APPOINTMENT);
        }
}

TEST(FolderMap, LongNamesAreCutAtACharacterBoundary) {
    std::string name(243, 'a');
    name += "\xC3\xA9\xC3\xA9";  // 247 bytes: the cut at 245 falls inside the second letter
    name += std::string(53, 'b');
    std::vector<FolderMapNode> map;
    const FolderMapNode& node = AddFolderMapNode(map, 0x8022, 0x8002, name, ITEM_KIND_MAIL);
    EXPECT_EQ(node.szName, std::string(243, 'a') + "\xC3\xA9");
    EXPECT_EQ(AddFolderMapNode(map, 1, 2, std::string(300, 'x'), 1).szName.size(), 245u);
    EXPECT_EQ(map.size(), 2u);
    EXPECT_EQ(map[0].nParentNodeId, 0x8002u);
}

}  // namespace
}  // namespace velmarq::pst
