// The name-to-id map: its streams read record by record with every damaged length and offset
// bounded, and its loading from the copies of node 0x61 a scan found.
#include "pst/ltp/name_to_id_map.h"

#include <gtest/gtest.h>

#include "pst/core/endian.h"
#include "pst/ltp/context_writer.h"
#include "pst/ltp/property_types.h"
#include "tests/ltp/ltp_test_support.h"
#include "tests/support/ltp_fixtures.h"
#include "tests/support/opened_pst.h"
#include "tests/support/test_bytes.h"

namespace velmarq::pst {
namespace {

using test::ltpVariants;
using test::OpenedPst;
using test::PstBuilder;
using test::utf16;
using test::variantName;

std::vector<std::uint8_t> record(std::uint32_t dwPropertyId, std::uint16_t guidWord,
                                 std::uint16_t wPropIdx) {
    std::vector<std::uint8_t> r(8);
    storeLe<std::uint32_t>(r, 0, dwPropertyId);
    storeLe<std::uint16_t>(r, 4, guidWord);
    storeLe<std::uint16_t>(r, 6, wPropIdx);
    return r;
}

std::vector<std::uint8_t> join(std::initializer_list<std::vector<std::uint8_t>> parts) {
    std::vector<std::uint8_t> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A string stream holding `name` (UTF-16LE) with length `length` at `offset`.
std::vector<std::uint8_t> strings(std::size_t offset, std::uint32_t length, const char* name,
                                  std::size_t size) {
    std::vector<std::uint8_t> s(size);
    if (offset + 4 <= size)
        storeLe<std::uint32_t>(s, offset, length);
    const auto text = utf16(name);
    for (std::size_t i = 0; i < text.size() && offset + 4 + i < size; ++i)
        s[offset + 4 + i] = text[i];
    return s;
}

std::vector<std::uint16_t> idsOf(const NameToIdMap& map) {
    std::vector<std::uint16_t> out;
    for (const auto* e : map.entries())
        out.push_back(e->propId);
    return out;
}

TEST(NameToIdMap, RecordsBecomeEntriesIndexedById) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> entries;
        std::vector<std::uint16_t> ids;
    };
    const Case cases[] = {
        {"three records",
         join({record(1, 2, 0), record(2, 2, 1), record(3, 2, 2)}),
         {0x8000, 0x8001, 0x8002}},
        {"inserted out of order",
         join({record(1, 2, 3), record(2, 2, 1), record(3, 2, 2)}),
         {0x8001, 0x8002, 0x8003}},
        {"a zero record in the middle is skipped, not the end",
         join({record(1, 2, 0), record(0, 0, 0), record(3, 2, 2)}),
         {0x8000, 0x8002}},
        {"a partial record at the end", join({record(1, 2, 0), {1, 2, 3}}), {0x8000}},
        {"an index beyond 16-bit ids",
         join({record(1, 2, 0x8000), record(1, 2, 0x7FFF)}),
         {0xFFFF}},
        {"empty", {}, {}},
    };
    for (const Case& c : cases) {
        const auto map = NameToIdMap::build(c.entries, {});
        EXPECT_EQ(idsOf(map), c.ids) << c.what;
        EXPECT_EQ(map.size(), c.ids.size()) << c.what;
    }
    // A numeric record whose dwPropertyID has bits above the LID, and a later record of an id
    // replacing an earlier one.
    const auto map =
        NameToIdMap::build(join({record(0x00018520, 0x0002, 5), record(0x00008001, 0x0006, 6),
                                 record(0x00008002, 0x0006, 6)}),
                           {});
    const NamedPropEntry* e = map.find(0x8005);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->kind, NamedKind::Numeric);
    EXPECT_EQ(e->lid, 0x8520);
    EXPECT_EQ(e->dwPropertyId, 0x00018520u);
    EXPECT_EQ(e->guidWord, 2);
    EXPECT_EQ(map.find(0x8006)->lid, 0x8002) << "the later record of an id wins";
    EXPECT_EQ(map.stats().replaced, 1u);
    EXPECT_EQ(map.find(0x0037), nullptr);
    EXPECT_EQ(map.find(0x8007), nullptr);
}

// String names: every offset and length a damaged stream holds stays inside it.
TEST(NameToIdMap, StringNamesAreReadWithinTheirStream) {
    struct Case {
        const char* what;
        std::uint32_t offset;
        std::vector<std::uint8_t> stream;
        std::optional<std::string> name;
    };
    const Case cases[] = {
        {"at offset 8, length 10", 8, strings(8, 10, "Hello", 24), "Hello"},
        {"at offset 0: the first name of a stream", 0, strings(0, 16, "Keywords", 20), "Keywords"},
        {"stopping at a NUL unit", 0, strings(0, 8, "ab\0d", 12), "ab"},
        {"a length of an odd count", 0, strings(0, 5, "abc", 12), "ab"},
        {"length 0", 0, strings(0, 0, "x", 8), std::nullopt},
        {"offset at the last byte", 11, strings(0, 0, "", 12), std::nullopt},
        {"offset 3 bytes before the end", 9, strings(0, 0, "", 12), std::nullopt},
        {"offset beyond the stream", 40, strings(0, 4, "ab", 12), std::nullopt},
        {"a length near 4 GB", 0, strings(0, 0xFFFFFFF0, "abcd", 12), std::nullopt},
        {"a length past the end, low byte fitting", 0, strings(0, 0x1000004, "ab", 12), "ab"},
        {"a stream of 3 bytes", 0, {2, 0, 0}, std::nullopt},
        {"no stream", 0, {}, std::nullopt},
        {"beyond 64 KB: all 32 bits of the offset", 0x10008, strings(0x10008, 6, "far", 0x10020),
         "far"},
    };
    for (const Case& c : cases) {
        const auto map = NameToIdMap::build(record(c.offset, 0x0005, 2), c.stream);
        const NamedPropEntry* e = map.find(0x8002);
        ASSERT_NE(e, nullptr) << c.what;
        EXPECT_EQ(e->kind, NamedKind::String);
        EXPECT_EQ(e->name, c.name) << c.what;
        EXPECT_EQ(map.stats().namesUnreadable, c.name ? 0u : 1u) << c.what;
    }
}

// A node 0x61 in a built file: its streams in its property context, the entry stream in a
// sub-node when it is large.
struct MapNode {
    std::uint64_t data = 0;
    std::uint64_t subnodes = 0;
};

MapNode addMapNode(PstBuilder& b, const Layout& layout, std::size_t count, bool asTree = false) {
    std::vector<NamedPropToWrite> names;
    for (std::size_t i = 0; i < count; ++i) {
        if (i % 3 == 2)
            names.push_back({NamedKind::String, 2, 0, "name" + std::to_string(i), {}});
        else
            names.push_back(
                {NamedKind::Numeric, 3, static_cast<std::uint32_t>(0x8100 + i), {}, {}});
    }
    const auto streams = encodeNameToIdStreams(names);
    MapNode node;
    std::vector<PropertyToWrite> props{{0x0002, PT_BINARY, {test::noise(32, 1), 0, {}}}};
    std::vector<SlEntry> subs;
    // Streams too large for a heap item go to sub-nodes, as Outlook stores them.
    auto stream = [&](std::uint16_t id, const std::vector<std::uint8_t>& bytes, std::uint32_t nid) {
        if (bytes.size() <= 3000) {
            props.push_back({id, PT_BINARY, {bytes, 0, {}}});
            return;
        }
        props.push_back({id, PT_BINARY, {{}, nid, {}}});
        subs.push_back({nid, b.addDataTree(bytes, {4000, 0}), 0});
    };
    stream(0x0003, streams.entries, 0x8061);
    stream(0x0004, streams.strings, 0x8081);
    if (!subs.empty())
        node.subnodes = test::addSubnodeList(b, layout, subs);
    node.data = test::addHeap(b, encodePropertyContext(layout, props, {0, asTree}).pages, asTree);
    return node;
}

TEST(NameToIdMap, PrepareLoadsTheMapIntoTheIndex) {
    for (const auto& v : ltpVariants()) {
        for (std::size_t count : {3u, 1000u}) {
            PstBuilder b(*v.layout, v.crypt);
            const MapNode node = addMapNode(b, *v.layout, count);
            OpenedPst o(b, v.treeIndex);
            const NodeIndex record = o.addNode(0x61, node.data, node.subnodes);
            for (auto procedure : {ScanProcedure::Normal, ScanProcedure::Advance}) {
                auto r = o.reader();
                const auto loaded = PrepareNameToIdMap(r, *o.index, procedure);
                ASSERT_TRUE(loaded.map) << variantName(v) << " " << count;
                EXPECT_EQ(loaded.map->size(), count);
                EXPECT_EQ(loaded.source, record);
                EXPECT_EQ(o.index->nameToIdMap(), loaded.map);
                EXPECT_EQ(loaded.map->find(0x8002)->name, "name2");
                EXPECT_EQ(loaded.map->find(0x8001)->lid, 0x8101);
            }
            o.index->reset();
            EXPECT_EQ(o.index->nameToIdMap(), nullptr) << "released with the index";
        }
    }
}

// Every copy of node 0x61 is tried in tree order; an unreadable one gives way to the next, and
// a truncated one to a fuller one.
TEST(NameToIdMap, TheFullestReadableCopyWins) {
    for (const auto& v : ltpVariants()) {
        PstBuilder b(*v.layout, v.crypt);
        const MapNode broken = addMapNode(b, *v.layout, 5);
        const MapNode small = addMapNode(b, *v.layout, 2);
        const MapNode full = addMapNode(b, *v.layout, 6);
        const MapNode equal = addMapNode(b, *v.layout, 6);
        OpenedPst o(b, v.treeIndex, {broken.data});
        o.addNode(0x61, broken.data);
        o.addNode(0x61, small.data);
        const NodeIndex fullRecord = o.addNode(0x61, full.data);
        o.addNode(0x61, equal.data);
        auto r = o.reader();
        const auto loaded = LoadNameToIdMap(r, PageSource::DataTree);
        ASSERT_TRUE(loaded.map) << variantName(v);
        EXPECT_EQ(loaded.map->size(), 6u);
        EXPECT_EQ(loaded.source, fullRecord) << "the first of the fullest";
        EXPECT_EQ(loaded.copiesTried, 4u);
        EXPECT_FALSE(o.index->nodes()[fullRecord].bAvailable == false) << "the index is only read";
    }
}

// The "Advance Scan" reads node 0x61 from its data block alone first; a map spread over a data
// tree is then found by the fallback readers.
TEST(NameToIdMap, AdvanceScanFallsBackToTheDirectReaders) {
    for (const auto& v : ltpVariants()) {
        PstBuilder b(*v.layout, v.crypt);
        const MapNode node = addMapNode(b, *v.layout, 4, true);
        OpenedPst o(b, v.treeIndex);
        o.addNode(0x61, node.data, node.subnodes);
        auto r = o.reader();
        EXPECT_FALSE(LoadNameToIdMap(r, PageSource::SingleBlock).map);
        const auto loaded = PrepareNameToIdMap(r, *o.index, ScanProcedure::Advance);
        ASSERT_TRUE(loaded.map) << variantName(v);
        EXPECT_EQ(loaded.map->size(), 4u);
        EXPECT_EQ(loaded.copiesTried, 2u);
    }
}

TEST(NameToIdMap, NoCopyNoMap) {
    PstBuilder b(Layout::unicode(), NDB_CRYPT_PERMUTE);
    const auto other = test::addHeap(
        b, encodePropertyContext(
               Layout::unicode(),
               std::vector<PropertyToWrite>{{0x0037, PT_UNICODE, {utf16("x"), 0, {}}}})
               .pages);
    OpenedPst o(b, false);
    o.addNode(0x61, other);  // a property context without an entry stream
    auto r = o.reader();
    const auto loaded = PrepareNameToIdMap(r, *o.index, ScanProcedure::Normal);
    EXPECT_FALSE(loaded.map);
    EXPECT_EQ(loaded.copiesTried, 1u);
    EXPECT_EQ(o.index->nameToIdMap(), nullptr);
}

}  // namespace
}  // namespace velmarq::pst
