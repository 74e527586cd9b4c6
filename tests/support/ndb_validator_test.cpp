// The NDB validator: Outlook's own files pass it, a file of the writer passes it, and each kind of
// damage to that file is found.
#include "tests/support/ndb_validator.h"

#include <gtest/gtest.h>

#include <functional>
#include <type_traits>

#include "pst/core/endian.h"
#include "pst/ndb/header.h"
#include "store/pst/allocation_map.h"
#include "tests/support/damage.h"
#include "tests/support/fixtures.h"
#include "tests/support/live_btree.h"
#include "tests/support/ndb_sample.h"

namespace velmarq::test {
namespace {

using pst::Layout;

// Files written by later Outlook versions keep the deprecated free maps exact; earlier writers
// leave the header's at 0xFF, which is all that differs.
bool keepsExactFreeMaps(const std::string& name) {
    for (const char* exact :
         {"ansi/pstsdk-test_ansi.pst", "unicode/iped-test_sample.pst",
          "unicode/java-libpst-dist-list.pst", "unicode/pstsdk-test_unicode.pst"})
        if (name == exact)
            return true;
    return false;
}

TEST(NdbValidator, RealFilesPass) {
    for (const std::string& name : fixturePsts({"ansi", "unicode"})) {
        SCOPED_TRACE(name);
        const auto file = readFixture(name);
        const Layout* layout = layoutOfHeader(file);
        ASSERT_NE(layout, nullptr);
        const NdbReport lenient = validateNdb(*layout, file, {false});
        EXPECT_TRUE(lenient.ok()) << lenient.describe();
        EXPECT_GT(lenient.blocks, 30u);
        EXPECT_GT(lenient.nodes, 40u);
        EXPECT_GE(lenient.sections, 1u);
        const NdbReport exact = validateNdb(*layout, file);
        if (keepsExactFreeMaps(name)) {
            EXPECT_TRUE(exact.ok()) << exact.describe();
        } else {
            EXPECT_FALSE(exact.ok());
            for (const NdbFinding& f : exact.findings)
                EXPECT_EQ(f.what.rfind("rgbFM[", 0), 0u) << f.what;
        }
    }
}

// A file of the writer, kept in memory, and ways to reach its structures.
struct Sample {
    const Layout& layout;
    std::vector<std::uint8_t> bytes;
    WrittenSample written;
    LiveTrees live;

    explicit Sample(const Layout& l = Layout::unicode()) : layout(l) {
        auto sink = std::make_unique<store::MemorySink>();
        store::MemorySink* memory = sink.get();
        store::NdbWriter writer(std::move(sink), layout, pst::NDB_CRYPT_PERMUTE);
        written = writeSample(writer, {300, false});
        writer.finalize();
        bytes = memory->bytes();
        live = readLiveTrees(layout, bytes);
    }

    BuildMap map() const {
        BuildMap m;
        m.layout = &layout;
        return m;
    }
    const pst::BbtEntry& block(std::uint64_t bid) const {
        for (const auto& e : live.blocks)
            if (e.bid == bid)
                return e;
        fixtureMisuse("no such block");
    }
    PlacedBlock placed(std::uint64_t bid) const {
        const pst::BbtEntry& e = block(bid);
        return {e.bid, e.ib, e.cb, layout.blockSpan(e.cb), BlockKind::Data, {}};
    }
    // The first leaf page of a tree.
    std::uint64_t firstLeaf(std::uint8_t ptype) {
        auto header = pst::parseHeader(layout, bytes).value();
        std::uint64_t ib = ptype == pst::kPtypeBbt ? header.bbtRootIb : header.nbtRootIb;
        for (;;) {
            const auto page = std::span(bytes).subspan(ib, layout.page.size);
            const auto t = pst::parseBtPageTrailer(layout, page, ib).value();
            if (t.cLevel == 0)
                return ib;
            ib = pst::parseBtEntry(layout, page, 0, ib)->ib;
        }
    }
    void rewriteHeader(const std::function<void(pst::HeaderContents&)>& change) {
        auto fields = pst::parseHeaderFields(layout, bytes).value();
        change(fields.contents);
        overwrite(bytes, 0, pst::encodeHeader(layout, fields.contents));
    }
    // Rewrites entry `index` of the first leaf of the tree holding Entry, with a valid CRC.
    template <class Entry>
    void rewriteFirstLeafEntry(std::uint32_t index, const std::function<void(Entry&)>& change) {
        constexpr bool blockTree = std::is_same_v<Entry, pst::BbtEntry>;
        PlacedPage page;
        page.ib = firstLeaf(blockTree ? pst::kPtypeBbt : pst::kPtypeNbt);
        const auto leaf = std::span(bytes).subspan(page.ib, layout.page.size);
        Entry e;
        if constexpr (blockTree)
            e = pst::parseBbtEntry(layout, leaf, index).value();
        else
            e = pst::parseNbtEntry(layout, leaf, index).value();
        change(e);
        rewriteEntry(bytes, map(), page, index, e);
    }
    const store::MapGeometry& maps() const { return store::mapGeometry(layout); }
    // Changes the first AMap's bits and gives it a valid CRC again.
    void rewriteFirstAMap(const std::function<void(store::MapBits)>& change) {
        const std::uint64_t at = maps().firstAMapIb;
        std::vector<std::uint8_t> bits(maps().bitsSize);
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), bits.size(), bits.begin());
        change(bits);
        std::vector<std::uint8_t> page(maps().pageSize);
        store::encodeMapPage(layout, store::kPtypeAMap, at, bits, page);
        overwrite(bytes, at, page);
    }
};

TEST(NdbValidator, AWrittenFilePasses) {
    Sample s;
    ASSERT_TRUE(s.live.complete);
    const NdbReport report = validateNdb(s.layout, s.bytes);
    EXPECT_TRUE(report.ok()) << report.describe();
    EXPECT_EQ(report.nodes, s.written.nodes.size());
    EXPECT_EQ(report.blocks, s.live.blocks.size());
}

struct DamageCase {
    const char* name;
    std::function<void(Sample&)> damage;
    const char* finding;      // a part of the text of one finding
    bool anyPageSize = true;  // false: the 4 KB layout has no such structure
};

const DamageCase kDamage[] = {
    {"a data block's byte", [](Sample& s) { s.bytes[s.block(s.written.sharedBid).ib + 3] ^= 1; },
     "dwCRC does not match"},
    {"a leaf page's byte", [](Sample& s) { s.bytes[s.firstLeaf(pst::kPtypeNbt) + 5] ^= 1; },
     "page dwCRC does not match"},
    {"an allocated block marked free",
     [](Sample& s) {
         const std::uint64_t unit =
             (s.block(s.written.sharedBid).ib - s.maps().firstAMapIb) / s.maps().unit;
         s.rewriteFirstAMap([&](store::MapBits bits) {
             bits[unit / 8] = static_cast<std::uint8_t>(bits[unit / 8] & ~(0x80u >> (unit % 8)));
         });
     },
     "free but in use"},
    {"free space marked allocated",
     [](Sample& s) {
         s.rewriteFirstAMap([](store::MapBits bits) { std::fill(bits.begin(), bits.end(), 0xFF); });
     },
     "allocated but unused"},
    {"an AMap page's CRC",
     [](Sample& s) { s.bytes[s.maps().firstAMapIb + s.layout.page.dwCrc] ^= 1; },
     "map page dwCRC does not match"},
    {"cbAMapFree", [](Sample& s) { s.rewriteHeader([](auto& c) { c.amapFree += 64; }); },
     "cbAMapFree"},
    {"rgbFM", [](Sample& s) { s.rewriteHeader([](auto& c) { c.freeMap[0] ^= 1; }); }, "rgbFM[0]",
     false},
    {"ibFileEof", [](Sample& s) { s.rewriteHeader([](auto& c) { c.fileEof += 512; }); },
     "ibFileEof"},
    {"the header's CRC", [](Sample& s) { s.bytes[4] ^= 1; }, "dwCRCPartial"},
    {"a reference count",
     [](Sample& s) { s.rewriteFirstLeafEntry<pst::BbtEntry>(0, [](auto& e) { ++e.cRef; }); },
     "cRef"},
    {"a node naming a block never written",
     [](Sample& s) {
         s.rewriteFirstLeafEntry<pst::NbtEntry>(0, [](auto& e) { e.bidData = 0x7FFFFF0; });
     },
     "which the block tree lacks"},
    {"node entries out of order",
     [](Sample& s) {
         pst::NbtEntry first;
         s.rewriteFirstLeafEntry<pst::NbtEntry>(0, [&](auto& e) { first = e; });
         s.rewriteFirstLeafEntry<pst::NbtEntry>(1, [&](auto& e) { std::swap(e, first); });
         s.rewriteFirstLeafEntry<pst::NbtEntry>(0, [&](auto& e) { e = first; });
     },
     "not above the one before"},
    {"an XBLOCK's lcbTotal",
     [](Sample& s) {
         const std::uint64_t tree = s.written.values[4].bid;  // 300 KB
         const PlacedBlock placed = s.placed(tree);
         pst::storeLe<std::uint32_t>(
             s.bytes, placed.ib + 4,
             pst::loadLe<std::uint32_t>(s.bytes.data() + placed.ib + 4) + 1);
         refinishBlock(s.bytes, s.map(), placed, placed.ib);
     },
     "lcbTotal"},
    {"a truncated file", [](Sample& s) { truncateFile(s.bytes, s.bytes.size() - 512); },
     "does not end at the end of a section"},
};

TEST(NdbValidator, FindsEachKindOfDamage) {
    for (const Layout* layout : {&Layout::unicode(), &Layout::unicode4k()}) {
        SCOPED_TRACE(pst::layoutName(layout->kind));
        const Sample original(*layout);
        ASSERT_TRUE(validateNdb(*layout, original.bytes).ok());
        for (const DamageCase& c : kDamage) {
            if (layout->isUnicode4k() && !c.anyPageSize)
                continue;
            SCOPED_TRACE(c.name);
            Sample s = original;
            c.damage(s);
            const NdbReport report = validateNdb(s.layout, s.bytes);
            const bool found = std::any_of(
                report.findings.begin(), report.findings.end(),
                [&](const NdbFinding& f) { return f.what.find(c.finding) != std::string::npos; });
            EXPECT_TRUE(found) << report.describe();
        }
    }
}

}  // namespace
}  // namespace velmarq::test
