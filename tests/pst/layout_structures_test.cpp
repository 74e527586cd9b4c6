// The on-disk structures of every layout: signatures, block starts, block trailers, B-tree pages
// and the header, read from real fragments and written and read back.
#include <gtest/gtest.h>

#include <vector>

#include "pst/core/endian.h"
#include "pst/ndb/block_trailer.h"
#include "pst/ndb/bt_page.h"
#include "pst/ndb/crc.h"
#include "pst/ndb/header.h"
#include "tests/support/fixtures.h"

namespace velmarq::pst {
namespace {

// Pins down the on-disk format helpers by comparing parsers, encoders and checksum functions with
// fixed numbers and with one another. Real fragments tie the field offsets to data that these
// encoders did not produce; round trips then encode chosen values, parse them back and recompute
// signature and CRC separately. Both kinds are needed, because an offset that is wrong in encoder
// and parser alike survives a round trip. Blocks and pages take the same path: payload first, then
// the trailer computed from it, then parsing. This list drives the round trips, so a further
// layout is covered by them only once it is added here.
const Layout* const kLayouts[] = {&Layout::ansi(), &Layout::unicode(), &Layout::unicode4k()};

// The signature XORs file offset and block id, then XORs the upper and lower 16 bits of the
// result. It therefore ties a block to its place: the same block copied elsewhere usually no
// longer matches.
TEST(BlockSignature, Vectors) {
    EXPECT_EQ(ComputeSig(0x4A00, 0x24), 0x4A24);
    // 0x12E00 ^ 0x1234 is 0x13C34; folding gives 0x0001 ^ 0x3C34 = 0x3C35. The first vector has an
    // empty upper half, so only this one exercises the fold.
    EXPECT_EQ(ComputeSig(0x12E00, 0x1234), 0x3C35);
    // The XOR here is 0xC'0001'3C34. The 0xC above bit 31 must be dropped before folding, which
    // leaves the same 0x3C35 as the line before.
    EXPECT_EQ(ComputeSig(0x5'0001'2E00ull, 0x9'0000'1234ull), 0x3C35) << "only the low 32 bits";
}

// The start is found backwards, as trailer offset minus cb rounded down to the block alignment,
// because padding lies between the data and the trailer. For 0x1000 and 100 bytes: 0xF9C, rounded
// down to a multiple of 64, is 0xF80.
TEST(AlignBlockStart, TakesDownToTheLayoutsAlignmentAndNeverBelowZero) {
    struct Case {
        const Layout* layout;
        std::uint64_t trailer;
        std::uint32_t cb;
        std::uint64_t start;
    };
    // The 4 KB layout rounds to 512: 0x1FE8 - 7992 leaves 176, which becomes 0. In the row with
    // trailer 50 and cb 100 the unsigned subtraction would wrap to a huge offset, so the result
    // has to be held at 0.
    const Case cases[] = {
        {&Layout::unicode(), 0x1000, 100, 0xF80},
        {&Layout::unicode(), 0x1000, 64, 0xFC0},  // already a multiple: unchanged
        {&Layout::ansi(), 0x1004, 100, 0xF80},
        {&Layout::unicode4k(), 0x12FE8, 488, 0x12E00},
        {&Layout::unicode4k(), 0x1FE8, 7992, 0},
        {&Layout::unicode(), 50, 100, 0},
        {&Layout::unicode(), 100, 100, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AlignBlockStart(*c.layout, c.trailer, c.cb), c.start)
            << layoutName(c.layout->kind) << " T=" << c.trailer << " cb=" << c.cb;
}

// Each rejected row breaks just one condition: cb below 16, cb above the layout's limit, a zero
// signature or a zero block id. The limits are tested on both sides, so an off-by-one in either
// direction shows.
TEST(BlockTrailer, Plausibility) {
    struct Case {
        const Layout* layout;
        std::uint16_t cb, wSig;
        std::uint64_t bid;
        bool plausible;
    };
    // Blocks of 4 KB-page files are stored up to 65,512 bytes; the other layouts stop at 8,180.
    const Case cases[] = {
        {&Layout::unicode(), 15, 1, 4, false},      {&Layout::unicode(), 16, 1, 4, true},
        {&Layout::unicode(), 8180, 1, 4, true},     {&Layout::unicode(), 8181, 1, 4, false},
        {&Layout::ansi(), 8180, 1, 4, true},        {&Layout::ansi(), 8181, 1, 4, false},
        {&Layout::unicode(), 100, 0, 4, false},     {&Layout::unicode(), 100, 1, 0, false},
        {&Layout::unicode4k(), 8181, 1, 4, true},   {&Layout::unicode4k(), 65512, 1, 4, true},
        {&Layout::unicode4k(), 65513, 1, 4, false}, {&Layout::unicode4k(), 15, 1, 4, false}};
    for (const auto& c : cases) {
        // Only cb, wSig and bid are set, and the check gets no data and no file offset. It is a
        // cheap filter that cannot confirm the CRC or the signature; callers still have to do
        // that.
        BlockTrailer t;
        t.cb = c.cb;
        t.wSig = c.wSig;
        t.bid = c.bid;
        EXPECT_EQ(isPlausibleTrailer(*c.layout, t), c.plausible)
            << layoutName(c.layout->kind) << " " << c.cb << "/" << c.wSig << "/" << c.bid;
    }
}

// Real blocks: an ANSI one, a Unicode one and a compressed 4 KB one.
TEST(BlockTrailer, ReadsRealBlocks) {
    struct Case {
        const char* fragment;
        const Layout* layout;
        std::uint16_t cb;
        std::uint64_t bid;
        std::uint16_t cbInflated;
    };
    // Expected values are cb, block id and inflated size. Only the 4 KB block is compressed: 7992
    // stored bytes inflate to 11866, while 0 is what the other two layouts report.
    const Case cases[] = {
        {"fragments/data_block.1", &Layout::ansi(), 1384, 0xF38, 0},
        {"fragments/data_block.2", &Layout::unicode(), 3128, 0x1160, 0},
        {"fragments/data_block.3", &Layout::unicode4k(), 7992, 0x2618, 11866},
    };
    for (const auto& c : cases) {
        const auto bytes = test::readFixture(c.fragment);
        const auto size = c.layout->trailer.size;
        ASSERT_GE(bytes.size(), size);
        // Each fragment is one whole block including padding, so the trailer is its last bytes.
        // The ANSI block has 1384 data bytes and a 12-byte trailer, padded to 1408, which puts the
        // trailer at 1396.
        const std::uint64_t at = bytes.size() - size;
        auto t = parseBlockTrailer(*c.layout, std::span(bytes).subspan(at), at);
        ASSERT_TRUE(t) << t.error().describe();
        EXPECT_EQ(t->cb, c.cb) << c.fragment;
        EXPECT_EQ(t->bid, c.bid) << c.fragment;
        EXPECT_EQ(t->cbInflated, c.cbInflated) << c.fragment;
        // The CRC covers the cb bytes as stored, without the padding. For the compressed block
        // that means the compressed bytes, so it can be checked before inflating.
        EXPECT_EQ(t->dwCrc, ComputePstCrc(std::span(bytes).first(t->cb))) << c.fragment;
        EXPECT_EQ(c.layout->blockSpan(t->cb), bytes.size()) << c.fragment;
        // Trailers end on an alignment boundary, so their offset modulo 16 is fixed per layout.
        // The three fragments give 1396, 3184 and 8168, which leave 4, 0 and 8.
        EXPECT_EQ(at % 16, c.layout->trailer.gridOffset) << c.fragment;
        // The fragment begins with its block, so counting back from the trailer must reach 0. For
        // the ANSI one, 1396 - 1384 = 12 rounds down to 0.
        EXPECT_EQ(AlignBlockStart(*c.layout, at, t->cb), 0u) << c.fragment;
    }
}

// Encodes the same 300 bytes for each layout and checks that the trailer alone leads back to block
// id, size and start.
TEST(BlockTrailer, EncodeBlockReadsBackInEveryLayout) {
    for (const Layout* layout : kLayouts) {
        std::vector<std::uint8_t> data(300);
        for (std::size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<std::uint8_t>(i * 7);
        // Scales the offset so that it is a multiple of each layout's alignment: 0x4A00 for 64
        // bytes, 0x25000 for 512. With an unaligned ib, the start recovered from the trailer could
        // not equal it.
        const std::uint64_t ib = 0x4A00 * layout->blockAlignment / 64;
        // The Unicode id needs more than 32 bits, so a writer or reader that cuts ids to 32 bits
        // fails here. ANSI ids are 32 bits wide and must stay below that.
        const std::uint64_t bid = layout->isAnsi() ? 0x24 : 0x1'0000'0024ull;
        std::vector<std::uint8_t> out(layout->blockSpan(300));
        encodeBlock(*layout, ib, bid, data, out, layout->isUnicode4k() ? 300 : 0);
        // The span for 300 bytes is 320 in the 64-byte layouts and 512 with 4 KB pages, so the
        // trailer sits at 308, 304 or 488 within the block.
        const std::uint64_t at = out.size() - layout->trailer.size;
        auto t = parseBlockTrailer(*layout, std::span(out).subspan(at), ib + at);
        ASSERT_TRUE(t);
        EXPECT_TRUE(isPlausibleTrailer(*layout, *t));
        EXPECT_EQ(t->cb, 300);
        EXPECT_EQ(t->bid, bid);
        EXPECT_EQ(t->wSig, ComputeSig(ib, bid));
        EXPECT_EQ(t->dwCrc, ComputePstCrc(data));
        EXPECT_EQ(AlignBlockStart(*layout, ib + at, t->cb), ib);
        // Starting one byte later leaves one byte less than a trailer, which must give an error
        // instead of a read past the buffer.
        EXPECT_EQ(parseBlockTrailer(*layout, std::span(out).subspan(at + 1), 0).error().code,
                  ErrorCode::ShortBuffer);
    }
}

// Real pages of each layout, read at the offsets of their layout.
TEST(BtPage, ReadsRealPages) {
    struct Case {
        const char* fragment;
        const Layout* layout;
        std::uint16_t cEnt, cEntMax;
        std::uint8_t cbEnt, cLevel;
        std::uint64_t bid;
    };
    // These are level 1 pages, so their entries point to child pages. The capacity times the entry
    // size gives 492, 480 and 4056 bytes, which must fit before the page trailer.
    const Case cases[] = {
        {"fragments/index_node.1", &Layout::ansi(), 6, 41, 12, 1, 0x698},
        {"fragments/index_node.2", &Layout::unicode(), 13, 20, 24, 1, 0x9B5},
        {"fragments/index_node.3", &Layout::unicode4k(), 3, 169, 24, 1, 0xF36},
    };
    for (const auto& c : cases) {
        const auto page = test::readFixture(c.fragment);
        auto t = parseBtPageTrailer(*c.layout, page, 0);
        ASSERT_TRUE(t) << c.fragment;
        EXPECT_EQ(t->cEnt, c.cEnt) << c.fragment;
        EXPECT_EQ(t->cEntMax, c.cEntMax) << c.fragment;
        EXPECT_EQ(t->cbEnt, c.cbEnt) << c.fragment;
        EXPECT_EQ(t->cLevel, c.cLevel) << c.fragment;
        EXPECT_EQ(t->ptype, kPtypeNbt) << c.fragment;
        EXPECT_EQ(t->ptypeRepeat, kPtypeNbt) << c.fragment;
        EXPECT_EQ(t->bid, c.bid) << c.fragment;
        EXPECT_EQ(t->dwCrc, ComputePstCrc(std::span(page).first(c.layout->page.crcCovered)));
        EXPECT_EQ(c.layout->btEntryMax, c.cEntMax);
        // Keys of an intermediate page ascend and every child offset is page-aligned.
        std::uint64_t lastKey = 0;
        for (std::uint32_t i = 0; i < t->cEnt; ++i) {
            auto e = parseBtEntry(*c.layout, page, i);
            ASSERT_TRUE(e) << c.fragment << " entry " << i;
            EXPECT_GT(e->btkey, lastKey) << c.fragment << " entry " << i;
            // 512 divides the page size of each layout, 4096 included, so one test serves them
            // all.
            EXPECT_EQ(e->ib % 512, 0u) << c.fragment << " entry " << i;
            lastKey = e->btkey;
        }
    }
    // A 512-byte Unicode page cannot hold the trailer of a 4 KB page. Passing the wrong layout
    // must end in an error, not in fields read from elsewhere.
    EXPECT_EQ(parseBtPageTrailer(Layout::unicode4k(), test::readFixture("fragments/index_node.2"))
                  .error()
                  .code,
              ErrorCode::ShortBuffer);
}

// Fills the first and last leaf slots, seals the page and reads both back. The last slot lies
// nearest the trailer, so an overlap between entry area and trailer would damage one or the other.
TEST(BtPage, EntriesAndTrailerRoundTripInEveryLayout) {
    for (const Layout* layout : kLayouts) {
        std::vector<std::uint8_t> page(layout->page.size);
        // Both values use the top of what the layout can store: close to 2^32 for ANSI, just above
        // it for the wider ids.
        const std::uint64_t big = layout->isAnsi() ? 0xFFFF'FFF4ull : 0x1'0000'0004ull;
        const NbtEntry nbt{0x21, big, 0x8, 0x122};
        encodeNbtEntry(*layout, page, 0, nbt);
        encodeNbtEntry(*layout, page, layout->nbtLeafMax - 1, nbt);
        // Must follow the entry writes, since the page CRC covers the entries. Signature and CRC
        // are passed as 0 and filled in here; the checks below find the computed values in their
        // place.
        finishBtPage(
            *layout, page, 0x8000,
            {2, static_cast<std::uint16_t>(layout->nbtLeafMax),
             static_cast<std::uint8_t>(layout->nbtEntrySize), 0, kPtypeNbt, kPtypeNbt, 0, 0, 0x77});
        auto t = parseBtPageTrailer(*layout, page, 0x8000);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->cEnt, 2);
        EXPECT_EQ(t->wSig, ComputeSig(0x8000, 0x77));
        EXPECT_EQ(t->dwCrc, ComputePstCrc(std::span(page).first(layout->page.crcCovered)));
        // cEnt is 2, yet the last slot is still readable. The entry parser is bounded by the
        // layout's capacity and not by cEnt, which lets a scan read old entries past the count.
        for (std::uint32_t i : {0u, layout->nbtLeafMax - 1}) {
            auto e = parseNbtEntry(*layout, page, i);
            ASSERT_TRUE(e);
            EXPECT_EQ(e->nid, nbt.nid);
            EXPECT_EQ(e->bidData, big);
            EXPECT_EQ(e->bidSub, nbt.bidSub);
            EXPECT_EQ(e->nidParent, nbt.nidParent);
        }
        // An entry beyond the entry area is refused, never read from the trailer.
        EXPECT_EQ(parseNbtEntry(*layout, page, layout->nbtLeafMax).error().code,
                  ErrorCode::OutOfRange);
        EXPECT_EQ(parseBbtEntry(*layout, page, layout->bbtLeafMax).error().code,
                  ErrorCode::OutOfRange);

        // Overwrites a slot of the finished node page, so the stored CRC no longer fits. Reading
        // back still works because the entry parsers check neither page type nor CRC; whoever
        // needs that assurance must check the trailer first.
        encodeBbtEntry(*layout, page, 1, {big, 0x1234 * 64, 300, 2});
        auto b = parseBbtEntry(*layout, page, 1);
        ASSERT_TRUE(b);
        EXPECT_EQ(b->bid, big);
        EXPECT_EQ(b->ib, 0x1234u * 64);
        EXPECT_EQ(b->cb, 300);
        EXPECT_EQ(b->cRef, 2);
    }
}

TEST(Header, ReadsRealHeaders) {
    struct Case {
        const char* file;
        const Layout* layout;
        std::uint64_t nbtRootIb, bbtRootIb;
        CryptMethod crypt;
    };
    const Case cases[] = {
        {"fragments/file_header.1", &Layout::ansi(), 0x99600, 0x9400, NDB_CRYPT_PERMUTE},
    };
    for (const auto& c : cases) {
        const auto bytes = test::readFixture(c.file);
        auto h = parseHeader(*c.layout, bytes);
        ASSERT_TRUE(h) << h.error().describe();
        EXPECT_EQ(h->nbtRootIb, c.nbtRootIb);
        EXPECT_EQ(h->bbtRootIb, c.bbtRootIb);
        EXPECT_EQ(h->cryptMethod, c.crypt);
    }
    // The folder name selects the layout: anything outside "ansi/" is parsed as Unicode, so files
    // in the other folders must use that layout.
    for (const auto& name : test::fixturePsts({"ansi", "unicode", "damaged", "flipped"})) {
        const auto bytes = test::readFixture(name);
        const Layout& layout = name.starts_with("ansi/") ? Layout::ansi() : Layout::unicode();
        auto h = parseHeader(layout, bytes);
        ASSERT_TRUE(h) << name;
        EXPECT_EQ(h->cryptMethod, NDB_CRYPT_PERMUTE) << name;
        // The exact roots differ per file, so only bounds are checked: the node root lies past
        // 0x4400, and both roots lie inside the file.
        EXPECT_GT(h->nbtRootIb, 0x4400u) << name;
        EXPECT_LT(h->nbtRootIb, bytes.size()) << name;
        EXPECT_LT(h->bbtRootIb, bytes.size()) << name;
        // The header CRCs a writer must produce: dwCRCPartial over 471 bytes from offset 8, and
        // in the Unicode layout dwCRCFull over 516. (The damaged file's header is damaged too.)
        if (name.starts_with("damaged/"))
            continue;
        EXPECT_EQ(loadLe<std::uint32_t>(bytes.data() + 4),
                  ComputePstCrc(std::span(bytes).subspan(8, 471)))
            << name;
        // The full CRC is stored directly behind the range it covers, as 8 + 516 = 524.
        if (!layout.isAnsi()) {
            EXPECT_EQ(loadLe<std::uint32_t>(bytes.data() + 524),
                      ComputePstCrc(std::span(bytes).subspan(8, 516)))
                << name;
        }
    }
}

TEST(Header, MagicIsAllThatIsCheckedAndWritersRoundTrip) {
    for (const Layout* layout : kLayouts) {
        HeaderContents c;
        // The Unicode roots lie above 4 GB, so a 32-bit read or write would lose their upper part.
        // The ANSI values below fit its narrower fields.
        c.roots = {0x1'0000'4600ull, 0x1234, 0x5'0000'4800ull, NDB_CRYPT_CYCLIC};
        if (layout->isAnsi())
            c.roots = {0x4600, 0x1234, 0x4800, NDB_CRYPT_CYCLIC};
        auto bytes = encodeHeader(*layout, c);
        // Offset 10 lies inside the CRC range that starts at 8, so this also makes the stored CRC
        // stale. parseHeader has to succeed anyway, which keeps damaged headers readable.
        storeLe<std::uint16_t>(bytes, 10, 0xBEEF);  // a version no reader knows
        auto h = parseHeader(*layout, bytes);
        ASSERT_TRUE(h) << layoutName(layout->kind);
        EXPECT_EQ(h->nbtRootIb, c.roots.nbtRootIb);
        EXPECT_EQ(h->bbtRootBid, c.roots.bbtRootBid);
        EXPECT_EQ(h->bbtRootIb, c.roots.bbtRootIb);
        EXPECT_EQ(h->cryptMethod, NDB_CRYPT_CYCLIC);

        EXPECT_EQ(parseHeader(*layout, std::span(bytes).first(200)).error().code,
                  ErrorCode::ShortBuffer);
        // Done last, because it spoils the buffer for the other checks. The short-buffer case
        // above still has its magic, so the two errors are tested apart.
        bytes[0] = 'X';
        EXPECT_EQ(parseHeader(*layout, bytes).error().code, ErrorCode::HeaderBadMagic);
    }
}

// Every field a writer sets comes back from the bytes, and the stored CRCs agree with them.
TEST(Header, EveryWrittenFieldReadsBack) {
    for (const Layout* layout : kLayouts) {
        SCOPED_TRACE(layoutName(layout->kind));
        // Chosen so that adding or subtracting 0x3E000 stays in range: the ANSI values remain
        // below 2^32, the others need more than 32 bits.
        const std::uint64_t big = layout->isAnsi() ? 0x7000'0000ull : 0x3'0000'0000ull;
        HeaderContents c;
        c.roots = {big + 0x200, 0x77, big + 0x400, NDB_CRYPT_PERMUTE};
        c.nbtRootBid = 0x78;
        c.fileEof = big + 0x3E000;
        c.amapLast = big - 0x3E000;
        c.amapFree = 0x1'2340;
        c.pmapFree = 0x200;
        c.nextBid = big + 8;
        c.nextPageBid = 0x79;
        c.unique = 0xABCD;
        c.amapValid = true;
        // A different value per type, such as 0x400, 0x420 and 0x440, so counters stored in the
        // wrong order are noticed.
        for (unsigned type = 0; type < kNidTypeCount; ++type)
            c.nidCounters[type] = 0x400 + type * 0x20;
        // One map counts up and the other down. They differ at each index, so swapping the two
        // maps cannot go unnoticed.
        for (unsigned i = 0; i < kHeaderFreeMapSize; ++i) {
            c.freeMap[i] = static_cast<std::uint8_t>(i);
            c.freePageMap[i] = static_cast<std::uint8_t>(0xFF - i);
        }
        const auto bytes = encodeHeader(*layout, c);
        auto f = parseHeaderFields(*layout, bytes);
        ASSERT_TRUE(f) << f.error().describe();
        const HeaderContents& r = f->contents;
        EXPECT_EQ(r.roots.nbtRootIb, c.roots.nbtRootIb);
        EXPECT_EQ(r.roots.bbtRootBid, c.roots.bbtRootBid);
        EXPECT_EQ(r.roots.bbtRootIb, c.roots.bbtRootIb);
        EXPECT_EQ(r.roots.cryptMethod, c.roots.cryptMethod);
        EXPECT_EQ(r.nbtRootBid, c.nbtRootBid);
        EXPECT_EQ(r.fileEof, c.fileEof);
        EXPECT_EQ(r.amapLast, c.amapLast);
        EXPECT_EQ(r.amapFree, c.amapFree);
        EXPECT_EQ(r.pmapFree, c.pmapFree);
        EXPECT_EQ(r.nextBid, c.nextBid);
        EXPECT_EQ(r.nextPageBid, c.nextPageBid);
        EXPECT_EQ(r.unique, c.unique);
        EXPECT_TRUE(r.amapValid);
        // A valid allocation map is written as the byte 2, not 1. The raw byte is checked because
        // the bool alone would hide a different value.
        EXPECT_EQ(f->amapValidByte, 2);
        EXPECT_EQ(r.nidCounters, c.nidCounters);
        EXPECT_EQ(r.freeMap, c.freeMap);
        EXPECT_EQ(r.freePageMap, c.freePageMap);
        EXPECT_EQ(f->wVer, layout->header.wVer);
        EXPECT_EQ(f->sentinel, 0x80);
        EXPECT_TRUE(f->crcPartialMatches);
        EXPECT_TRUE(f->crcFullMatches);

        auto changed = bytes;
        changed[layout->header.cryptMethod - 1] ^= 1;  // inside both CRC ranges
        auto g = parseHeaderFields(*layout, changed);
        ASSERT_TRUE(g);
        // A CRC mismatch is reported through the flags and not as a parse error, so the fields
        // stay available. One failing flag is enough here.
        EXPECT_FALSE(g->crcPartialMatches && g->crcFullMatches);
        EXPECT_EQ(parseHeaderFields(*layout, std::span(bytes).first(300)).error().code,
                  ErrorCode::ShortBuffer);
    }
}

// The counters of a new store, as the files Outlook creates start them.
TEST(Header, InitialNidCountersAreThoseOfANewStore) {
    // The index is the node type. Three of the counters are also compared with a real empty store,
    // so the constants do not rest on this table alone.
    const NidCounters counters = initialNidCounters();
    EXPECT_EQ(counters[0x02], 0x400u);    // normal folder
    EXPECT_EQ(counters[0x03], 0x4000u);   // search folder
    EXPECT_EQ(counters[0x04], 0x10000u);  // normal message
    EXPECT_EQ(counters[0x08], 0x8000u);   // associated message
    EXPECT_EQ(counters[0x1F], 0x400u);
    const auto empty = test::readFixture("unicode/empty-store.pst");
    auto f = parseHeaderFields(Layout::unicode(), empty);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->contents.nidCounters[0x04], counters[0x04]);
    EXPECT_EQ(f->contents.nidCounters[0x08], counters[0x08]);
    EXPECT_EQ(f->contents.nidCounters[0x03], counters[0x03]);
}

}  // namespace
}  // namespace velmarq::pst
