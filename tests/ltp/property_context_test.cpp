// Property contexts through both readers in every layout and kind of index: values of every
// storage class, sub-node values, named properties, object values, multi-level BTHs, and the
// damage the parser meets.
#include <gtest/gtest.h>

#include "pst/core/endian.h"
#include "pst/ltp/context_writer.h"
#include "pst/ltp/heap_parser.h"
#include "pst/ltp/heap_writer.h"
#include "pst/ltp/name_to_id_map.h"
#include "pst/ltp/node_data.h"
#include "pst/ltp/property_types.h"
#include "tests/ltp/fake_value_source.h"
#include "tests/ltp/ltp_test_support.h"
#include "tests/support/ltp_fixtures.h"
#include "tests/support/opened_pst.h"
#include "tests/support/test_bytes.h"

namespace velmarq::pst {
namespace {

using test::le32;
using test::le64;
using test::ltpVariants;
using test::OpenedPst;
using test::PstBuilder;
using test::utf16;
using test::variantName;

using Reader = test::NodeReader;
constexpr auto& kReaders = test::kNodeReaders;

// A node whose data is a property context and whose sub-nodes are given, in a built file.
struct PcNode {
    std::unique_ptr<OpenedPst> file;
    std::uint64_t data = 0;
    std::uint64_t subnodes = 0;

    PcNode(const test::LtpVariant& v, const std::vector<PropertyToWrite>& props,
           const std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>>& subs = {},
           ContextShape shape = {}) {
        PstBuilder b(*v.layout, v.crypt);
        std::vector<SlEntry> entries;
        for (const auto& [nid, bytes] : subs)
            entries.push_back({nid, b.addDataTree(bytes), 0});
        const auto heap = encodePropertyContext(*v.layout, props, shape);
        data = test::addHeap(b, heap.pages);
        if (!entries.empty())
            subnodes = test::addSubnodeList(b, *v.layout, entries);
        file = std::make_unique<OpenedPst>(b, v.treeIndex);
    }
    SubnodeList list() {
        if (!subnodes)
            return {};
        auto r = file->reader();
        return ReadSubnodeList(r, file->handle(subnodes)).value();
    }
    Expected<NodeProperties> read(Reader reader, const DecodeOptions& options = {}) {
        auto r = file->reader();
        const SubnodeList l = list();
        return reader(r, file->handle(data), l, options, SubnodeList::kTopLevel);
    }
};

PropertyToWrite prop(std::uint16_t id, std::uint16_t type, std::vector<std::uint8_t> bytes,
                     std::uint32_t subnodeNid = 0) {
    return {id, type, {std::move(bytes), subnodeNid, std::nullopt}};
}

const PropertyCell& cellOf(const NodeProperties& p, std::uint16_t storedId) {
    const PropertyCell* c = p.rows.at(0).find(storedId);
    if (!c)
        ADD_FAILURE() << "no cell " << std::hex << storedId;
    static const PropertyCell none;
    return c ? *c : none;
}

// Each storage class reads back as written, the same through both readers, in every variant:
// 4-byte types from the record, 8-byte ones (PT_DOUBLE among them) and variable ones by
// reference, large ones from a sub-node, unknown types without a value.
TEST(PropertyContext, EveryStorageClassReadsBackThroughBothReaders) {
    const auto big = test::noise(10000, 7);
    const auto clsid = test::noise(16, 8);
    const std::vector<PropertyToWrite> props{
        prop(0x0E08, PT_LONG, le32(1000)),
        prop(0x0017, PT_LONG, le32(0xFFFFFFFF)),
        prop(0x0036, PT_SHORT, {0x34, 0x12}),
        prop(0x0E1F, PT_BOOLEAN, {1}),
        prop(0x0037, PT_UNICODE, utf16("Hello")),
        prop(0x0E1D, PT_STRING8, {}),  // a zero-length value
        prop(0x0039, PT_SYSTIME, le64(0x01D7A2B3C4D5E6F7ull)),
        prop(0x1081, PT_DOUBLE, le64(0x3FE0000000000000ull)),  // 0.5
        prop(0x0E2F, PT_I8, le64(0x1122334455667788ull)),
        prop(0x3FF9, PT_CLSID, clsid),
        prop(0x1234, PT_MV_LONG, test::noise(12, 9)),
        prop(0x1000, PT_BINARY, big, 0x8041),
        {0x6601, 0x0099, {{}, 0, 0xABCD}},
    };
    for (const auto& v : ltpVariants()) {
        PcNode node(v, props, {{0x8041, big}});
        for (const auto& [name, reader] : kReaders) {
            auto p = node.read(reader);
            ASSERT_TRUE(p) << name << " " << variantName(v) << " " << p.error().describe();
            ASSERT_EQ(p->kind, ContextKind::Property);
            ASSERT_EQ(p->rows.size(), 1u);
            EXPECT_EQ(p->rows[0].cells.size(), props.size()) << name;
            EXPECT_EQ(cellOf(*p, 0x0E08).value, le32(1000)) << name;
            EXPECT_EQ(cellOf(*p, 0x0036).value, (std::vector<std::uint8_t>{0x34, 0x12, 0, 0}));
            EXPECT_EQ(cellOf(*p, 0x0E1F).value, le32(1));
            EXPECT_EQ(cellOf(*p, 0x0037).value, utf16("Hello")) << "exactly 10 bytes";
            EXPECT_EQ(cellOf(*p, 0x0E1D).state, ValueState::Present);
            EXPECT_TRUE(cellOf(*p, 0x0E1D).value.empty());
            EXPECT_EQ(cellOf(*p, 0x0039).value, le64(0x01D7A2B3C4D5E6F7ull));
            EXPECT_EQ(cellOf(*p, 0x1081).value, le64(0x3FE0000000000000ull))
                << "a double is a value by reference, not its heap id";
            EXPECT_EQ(cellOf(*p, 0x0E2F).value, le64(0x1122334455667788ull));
            EXPECT_EQ(cellOf(*p, 0x3FF9).value, clsid);
            EXPECT_EQ(cellOf(*p, 0x1000).value, big);
            EXPECT_EQ(cellOf(*p, 0x1000).stored, 0x8041u);
            EXPECT_EQ(cellOf(*p, 0x6601).state, ValueState::UnknownType);
            EXPECT_EQ(cellOf(*p, 0x6601).type, 0x0099);
            EXPECT_EQ(cellOf(*p, 0x6601).stored, 0xABCDu);
            EXPECT_EQ(p->stats.droppedCells, 0u);
            EXPECT_FALSE(p->stats.partial);
        }
    }
}

// Sub-node values that are gone say so in their state, with the HNID kept apart from the type;
// attachment contents are left unread when the job asks.
TEST(PropertyContext, SubnodeValuesMissingOrLeftUnread) {
    const auto data = test::noise(5000, 3);
    const std::vector<PropertyToWrite> props{
        prop(0x3701, PT_BINARY, data, 0x8061),  // present
        prop(0x0E20, PT_BINARY, data, 0x8081),  // missing
        prop(0x1013, PT_BINARY, data, 0x8061),  // present, not an attachment's contents
        prop(0x1009, PT_BINARY, {}, 0),         // heap, zero length
    };
    for (const auto& v : ltpVariants()) {
        PcNode node(v, props, {{0x8061, data}});
        for (const auto& [name, reader] : kReaders) {
            for (bool skip : {false, true}) {
                DecodeOptions options;
                options.skipAttachmentData = skip;
                auto p = node.read(reader, options);
                ASSERT_TRUE(p) << name << variantName(v);
                const PropertyCell& attach = cellOf(*p, 0x3701);
                EXPECT_EQ(attach.state, skip ? ValueState::NotRead : ValueState::Present);
                EXPECT_EQ(attach.value.size(), skip ? 0u : data.size());
                EXPECT_EQ(attach.type, PT_BINARY);
                const PropertyCell& missing = cellOf(*p, 0x0E20);
                EXPECT_EQ(missing.state, ValueState::MissingSubnode) << name;
                EXPECT_EQ(missing.stored, 0x8081u);
                EXPECT_EQ(missing.type, PT_BINARY) << "the type stays the property's type";
                EXPECT_EQ(cellOf(*p, 0x1013).value, data);
                EXPECT_EQ(p->stats.missingSubnodes, 1u);
                EXPECT_EQ(p->stats.subnodeReads, skip ? 1u : 1u) << "one read per sub-node";
            }
        }
    }
}

// HNIDs are told apart by their low five bits, the NID type: 0 is a heap id, anything else a
// sub-node, whatever the bits above say.
TEST(PropertyContext, HnidsAreClassifiedByTheirNidType) {
    struct Case {
        const char* what;
        std::uint32_t hnid;
        bool kept;
        ValueState state;
        std::size_t size;
    };
    const Case cases[] = {
        {"a heap id", 0x20, true, ValueState::Present, 4},  // the first allocation
        {"NID type 0x10 (low 4 bits zero)", 0x10030, true, ValueState::Present, 7},
        {"NID type 0x01", 0x8021, true, ValueState::Present, 9},
        {"NID type 0x0F, missing", 0x802F, true, ValueState::MissingSubnode, 0},
        {"a heap id naming nothing", 0xFE0, false, ValueState::Present, 0},
        {"a heap id on a page the node lacks", 0x30020, false, ValueState::Present, 0},
        {"zero: an empty value", 0, true, ValueState::Present, 0},
    };
    for (const Case& c : cases) {
        const std::vector<PropertyToWrite> props{
            prop(0x0E30, PT_BINARY, {1, 2, 3, 4}),
            {0x0E31, PT_BINARY, {{}, 0, c.hnid}},
        };
        PcNode node(ltpVariants()[2], props,
                    {{0x10030, test::noise(7, 1)}, {0x8021, test::noise(9, 2)}});
        for (const auto& [name, reader] : kReaders) {
            auto p = node.read(reader);
            ASSERT_TRUE(p) << c.what;
            const PropertyCell* cell = p->rows[0].find(0x0E31);
            ASSERT_EQ(cell != nullptr, c.kept) << c.what << " " << name;
            EXPECT_EQ(p->stats.droppedCells, c.kept ? 0u : 1u) << c.what;
            if (!cell)
                continue;
            EXPECT_EQ(cell->state, c.state) << c.what;
            EXPECT_EQ(cell->value.size(), c.size) << c.what;
        }
    }
}

// More properties than one BTH allocation holds: index levels above the leaves, read by both.
TEST(PropertyContext, MultiLevelBthsAreWalkedByBothReaders) {
    std::vector<PropertyToWrite> props;
    for (std::uint16_t i = 0; i < 600; ++i)
        props.push_back(prop(static_cast<std::uint16_t>(0x1000 + i), PT_LONG, le32(i * 7u)));
    for (std::uint32_t fanout : {0u, 5u}) {
        for (const auto& v : ltpVariants()) {
            PcNode node(v, props, {}, {fanout, false});
            for (const auto& [name, reader] : kReaders) {
                auto p = node.read(reader);
                ASSERT_TRUE(p) << name << " " << variantName(v);
                ASSERT_EQ(p->rows[0].cells.size(), 600u) << name << " fanout " << fanout;
                EXPECT_EQ(cellOf(*p, 0x1000 + 599).value, le32(599 * 7u));
            }
        }
    }
}

// One representation of named properties for both readers: a numeric one carries its LID as its
// id, a string one the string marker and its name.
TEST(PropertyContext, NamedPropertiesHaveOneRepresentation) {
    const NamedPropToWrite names[] = {
        {NamedKind::Numeric, 1, 0x8001, {}, {}},   {NamedKind::Numeric, 1, 0x8002, {}, {}},
        {NamedKind::Numeric, 1, 0x8003, {}, {}},   {NamedKind::Numeric, 1, 0x8004, {}, {}},
        {NamedKind::Numeric, 1, 0x8005, {}, {}},   {NamedKind::Numeric, 3, 0x8205, {}, {}},
        {NamedKind::String, 2, 0, "Keywords", {}},
    };
    const auto streams = encodeNameToIdStreams(names);
    auto map =
        std::make_shared<const NameToIdMap>(NameToIdMap::build(streams.entries, streams.strings));
    const std::vector<PropertyToWrite> props{
        prop(0x8005, PT_LONG, le32(5)),
        prop(0x8006, PT_MV_UNICODE, test::noise(20, 1)),
        prop(0x8040, PT_LONG, le32(9)),  // not in the map
        prop(0x0037, PT_UNICODE, utf16("x")),
    };
    for (const auto& v : ltpVariants()) {
        PcNode node(v, props);
        node.file->index->setNameToIdMap(map);
        for (const auto& [name, reader] : kReaders) {
            auto p = node.read(reader);
            ASSERT_TRUE(p);
            const PropertyCell& numeric = cellOf(*p, 0x8005);
            EXPECT_EQ(numeric.id, 0x8205u) << name;
            ASSERT_NE(numeric.named, nullptr);
            EXPECT_EQ(numeric.named->kind, NamedKind::Numeric);
            const PropertyCell& string = cellOf(*p, 0x8006);
            EXPECT_EQ(string.id, kStringNamedId) << name;
            ASSERT_NE(string.named, nullptr);
            EXPECT_EQ(string.named->name, "Keywords");
            EXPECT_EQ(cellOf(*p, 0x8040).id, 0x8040u);
            EXPECT_EQ(cellOf(*p, 0x8040).named, nullptr);
            EXPECT_EQ(cellOf(*p, 0x0037).id, 0x0037u);
            EXPECT_EQ(p->names, map) << "the rows keep the map their cells point into";
        }
    }
}

// PT_OBJECT: the heap value {nid, ulSize} names the sub-node holding the object, which the caller
// reads (an embedded message comes back as data, never decoded here).
TEST(PropertyContext, ObjectValuesNameTheirSubnode) {
    auto object = [](std::uint32_t nid, std::uint32_t size) {
        auto v = le32(nid);
        auto s = le32(size);
        v.insert(v.end(), s.begin(), s.end());
        return v;
    };
    for (const auto& v : ltpVariants()) {
        PstBuilder b(*v.layout, v.crypt);
        const auto looseBlock = b.addBlock(test::noise(300, 4));
        const auto messageData = b.addBlock(test::noise(200, 5));
        const auto messageSubs = test::addSubnodeList(b, *v.layout, {{0x692, messageData, 0}});
        const std::vector<PropertyToWrite> props{
            prop(0x3701, PT_OBJECT, object(0x8A1, 12345)),
            prop(0x3702, PT_OBJECT, {0x41, 0x08}),  // shorter than an id
            prop(0x3703, PT_OBJECT, object(static_cast<std::uint32_t>(looseBlock), 300)),
            prop(0x3704, PT_OBJECT, object(0x8C1, 1)),       // names nothing
            {0x3705, PT_OBJECT, {{}, 0x8A1, std::nullopt}},  // the HNID is the sub-node itself
        };
        const auto heap = encodePropertyContext(*v.layout, props);
        const auto data = test::addHeap(b, heap.pages);
        const auto subs = test::addSubnodeList(b, *v.layout, {{0x8A1, messageData, messageSubs}});
        OpenedPst o(b, v.treeIndex);
        auto r = o.reader();
        const SubnodeList list = ReadSubnodeList(r, o.handle(subs)).value();
        for (const auto& [name, reader] : kReaders) {
            auto p = reader(r, o.handle(data), list, {}, SubnodeList::kTopLevel);
            ASSERT_TRUE(p) << name;
            const PropertyCell& embedded = cellOf(*p, 0x3701);
            ASSERT_TRUE(embedded.object.has_value());
            EXPECT_EQ(embedded.object->nid, 0x8A1u);
            EXPECT_EQ(embedded.object->size, 12345u);
            ASSERT_TRUE(embedded.object->entry.has_value());
            const SubnodeEntry& entry = list[*embedded.object->entry];
            EXPECT_EQ(o.index->block(entry.dataBlock).bid, messageData);
            EXPECT_EQ(list.subtree(*embedded.object->entry).size(), 1u)
                << "its own sub-nodes come with it";
            EXPECT_EQ(embedded.value.size(), 8u);
            EXPECT_FALSE(cellOf(*p, 0x3702).object.has_value()) << "two bytes name nothing";
            const PropertyCell& viaBlock = cellOf(*p, 0x3703);
            ASSERT_TRUE(viaBlock.object.has_value());
            EXPECT_TRUE(viaBlock.object->viaBlockId);
            EXPECT_EQ(viaBlock.value, o.map.block(looseBlock).plain);
            EXPECT_EQ(cellOf(*p, 0x3704).state, ValueState::MissingSubnode);
            ASSERT_TRUE(cellOf(*p, 0x3705).object.has_value());
            EXPECT_EQ(cellOf(*p, 0x3705).object->entry, embedded.object->entry);
        }
    }
}

// An attachment object decoded with its own entry as scope reads its own sub-nodes, even when
// the message has a sub-node of the same id earlier in the list.
TEST(PropertyContext, AttachmentObjectsReadTheirOwnSubnodes) {
    for (const auto& v : ltpVariants()) {
        PstBuilder b(*v.layout, v.crypt);
        const auto messageValue = b.addBlock(test::noise(100, 1));
        const auto attachValue = b.addBlock(test::noise(100, 2));
        const std::vector<PropertyToWrite> props{prop(0x3701, PT_BINARY, {}, 0x4A1)};
        const auto attachHeap = test::addHeap(b, encodePropertyContext(*v.layout, props).pages);
        const auto attachSubs = test::addSubnodeList(b, *v.layout, {{0x4A1, attachValue, 0}});
        const auto subs = test::addSubnodeList(
            b, *v.layout, {{0x4A1, messageValue, 0}, {0x8025, attachHeap, attachSubs}});
        OpenedPst o(b, v.treeIndex);
        auto r = o.reader();
        const SubnodeList list = ReadSubnodeList(r, o.handle(subs)).value();
        const auto attachment = list.find(0x8025).value().index;
        for (const auto& [name, reader] : kReaders) {
            auto scoped = reader(r, list[attachment].dataBlock, list, {}, attachment);
            ASSERT_TRUE(scoped);
            EXPECT_EQ(cellOf(*scoped, 0x3701).value, o.map.block(attachValue).plain) << name;
            EXPECT_EQ(scoped->stats.scopedMisses, 0u);
            // Without the scope, the message's own sub-node of that id answers.
            auto flat = reader(r, list[attachment].dataBlock, list, {}, SubnodeList::kTopLevel);
            ASSERT_TRUE(flat);
            EXPECT_EQ(cellOf(*flat, 0x3701).value, o.map.block(messageValue).plain) << name;
        }
    }
}

// Root heap ids: the full value, so a BTH header on a later page is found; a value whose upper
// half is damaged falls back to its low 16 bits.
TEST(PropertyContext, RootIdsUseAllTheirBitsThenTheLow16) {
    const std::vector<PropertyToWrite> props{prop(0x0E08, PT_LONG, le32(77)),
                                             prop(0x0037, PT_UNICODE, utf16("on page 1"))};
    for (const auto& v : ltpVariants()) {
        // Values each on a page of their own: the BTH header lands on page 2.
        PcNode onLaterPage(v, props, {}, {0, true});
        auto p = onLaterPage.read(ReadNodeData);
        ASSERT_TRUE(p) << variantName(v) << p.error().describe();
        EXPECT_EQ(cellOf(*p, 0x0037).value, utf16("on page 1"));
    }
    // hidUserRoot with garbage above its low 16 bits.
    HeapBuilder heap(Layout::unicode(), kClientSigProperty);
    std::vector<std::uint8_t> record{0x08, 0x0E, 0x03, 0x00, 77, 0, 0, 0};
    heap.setUserRoot(0xBEEF0000 | writeBth(heap, 2, 6, record));
    test::FakeValueSource values;
    auto p = test::parseBuilt(heap, values);
    ASSERT_TRUE(p);
    EXPECT_EQ(cellOf(*p, 0x0E08).value, le32(77));
}

// Heaps written by hand around one damaged structure.
TEST(PropertyContext, DamagedRootsFailCleanly) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> root;  // hidUserRoot's allocation (0x20)
        std::uint8_t clientSig;
        ErrorCode error;
    };
    const Case cases[] = {
        {"BTH header of 5 bytes",
         {0xB5, 2, 6, 0, 0x40},
         kClientSigProperty,
         ErrorCode::ShortBuffer},
        {"BTH header of 7 bytes",
         {0xB5, 2, 6, 0, 0x40, 0, 0},
         kClientSigProperty,
         ErrorCode::ShortBuffer},
        {"bType", {0xB6, 2, 6, 0, 0x40, 0, 0, 0}, kClientSigProperty, ErrorCode::BthHeaderBadType},
        {"hidRoot naming nothing",
         {0xB5, 2, 6, 0, 0x60, 0, 0, 0},
         kClientSigProperty,
         ErrorCode::HidBadIndex},
        {"client signature", {0xB5, 2, 6, 0, 0x40, 0, 0, 0}, 0xB5, ErrorCode::HnHdrBadSig},
    };
    for (const Case& c : cases) {
        HeapBuilder heap(Layout::unicode(), c.clientSig);
        heap.setUserRoot(heap.allocate(c.root));
        heap.allocate(std::vector<std::uint8_t>{0x08, 0x0E, 0x03, 0x00, 1, 0, 0, 0});
        test::FakeValueSource values;
        auto p = test::parseBuilt(heap, values);
        ASSERT_FALSE(p) << c.what;
        EXPECT_EQ(p.error().code, c.error) << c.what;
    }
}

}  // namespace
}  // namespace velmarq::pst
