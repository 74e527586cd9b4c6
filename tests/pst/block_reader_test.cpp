// Block access over both kinds of index, in every layout and encoding: single blocks, data
// trees, compressed blocks, the plain-heap exemption, and what damaged trees give back.
#include "pst/ndb/block_reader.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "pst/index/scan_index.h"
#include "pst/index/tree_index.h"
#include "pst/ndb/crypt.h"
#include "pst/ndb/xblock.h"
#include "tests/support/fixtures.h"
#include "tests/support/opened_pst.h"
#include "tests/support/pst_builder.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_bytes.h"
#include "tests/support/zlib_bytes.h"

namespace velmarq::pst {
namespace {

using test::BlockKind;
using test::noise;
using test::PstBuilder;

std::vector<std::uint8_t> concat(std::initializer_list<std::span<const std::uint8_t>> parts) {
    std::vector<std::uint8_t> out;
    for (auto p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

using Opened = test::OpenedPst;

struct Variant {
    const Layout* layout;
    CryptMethod crypt;
    bool treeIndex;
};

std::vector<Variant> allVariants() {
    std::vector<Variant> out;
    for (const Layout* l : {&Layout::ansi(), &Layout::unicode(), &Layout::unicode4k()})
        for (CryptMethod c : {NDB_CRYPT_NONE, NDB_CRYPT_PERMUTE, NDB_CRYPT_CYCLIC})
            for (bool tree : {false, true})
                out.push_back({l, c, tree});
    return out;
}

std::string name(const Variant& v) {
    return std::string(layoutName(v.layout->kind)) + " crypt " + std::to_string(v.crypt) +
           (v.treeIndex ? " tree index" : " scan index");
}

// Every block and data tree reads back as the bytes that were put in.
TEST(BlockReader, EveryBlockAndTreeReadsBackInEveryVariant) {
    for (const Variant& v : allVariants()) {
        PstBuilder b(*v.layout, v.crypt);
        const auto small = noise(100, 1), big = noise(5000, 2), tree = noise(30000, 3);
        const auto deep = noise(70000, 4);
        const std::uint64_t one = b.addBlock(small);
        const std::uint64_t two = b.addBlock(big);
        const std::uint64_t xtree = b.addDataTree(tree, {4096, 0});
        const std::uint64_t xxtree = b.addDataTree(deep, {2000, 6});
        // Compressed blocks inflate to at most the layout's largest block.
        std::vector<std::uint8_t> text(v.layout->isUnicode4k() ? 20000 : 8000);
        for (std::size_t i = 0; i < text.size(); ++i)
            text[i] = static_cast<std::uint8_t>("body "[i % 5]);
        const std::uint64_t compressed = v.layout->isAnsi() ? 0 : b.addCompressedBlock(text);
        Opened o(b, v.treeIndex);
        auto r = o.reader();
        EXPECT_EQ(r.readBlock(one, true, false).bytes, small) << name(v);
        EXPECT_EQ(r.readBlock(two | 1, true, true).bytes, big) << name(v) << " bit 0 ignored";
        const auto x = r.readBlock(xtree, true, true);
        EXPECT_EQ(x.bytes, tree) << name(v);
        EXPECT_FALSE(x.partial) << name(v);
        EXPECT_EQ(o.map.block(xxtree).plain.at(1), kXXBlockLevel) << name(v);
        const auto xx = r.readBlock(xxtree, true, true);
        EXPECT_EQ(xx.bytes, deep) << name(v);
        EXPECT_FALSE(xx.partial) << name(v);
        if (compressed) {
            const auto c = r.readBlock(compressed, true, false);
            EXPECT_EQ(c.bytes, text) << name(v) << ": the length is the inflated size";
            EXPECT_FALSE(c.damaged);
        }
        EXPECT_TRUE(r.readBlock(0x7FFF0, true, true).empty()) << "an id not in the index";
        EXPECT_EQ(r.counters().partialTrees, 0u);
    }
}

// With expand off a data tree's header comes back as a block (decoded, as any block, when decode
// is on); with decode off every block comes back as stored.
TEST(BlockReader, ExpandAndDecodeFlags) {
    for (const Variant& v : allVariants()) {
        if (v.crypt == NDB_CRYPT_NONE)
            continue;
        PstBuilder b(*v.layout, v.crypt);
        const auto data = noise(20000, 5);
        const std::uint64_t tree = b.addDataTree(data, {4096, 0});
        const std::uint64_t leaf = b.addBlock(noise(300, 6));
        Opened o(b, v.treeIndex);
        auto r = o.reader();
        const auto& header = o.map.block(tree);
        auto asStored = r.readBlock(tree, false, false);
        EXPECT_EQ(asStored.bytes, header.plain) << name(v);
        auto decoded = r.readBlock(tree, true, false);
        auto expected = header.plain;
        DecodePstBlock(expected, v.crypt, tree);
        EXPECT_EQ(decoded.bytes, expected) << name(v);
        const auto& placed = o.map.block(leaf);
        const auto stored = std::vector<std::uint8_t>(
            o.bytes.begin() + static_cast<std::ptrdiff_t>(placed.ib),
            o.bytes.begin() + static_cast<std::ptrdiff_t>(placed.ib + placed.cb));
        EXPECT_EQ(r.readBlock(leaf, false, true).bytes, stored) << name(v);
    }
}

// A data tree whose child is missing gives the children before it, in order, and says so.
TEST(BlockReader, MissingChildGivesThePrefixMarkedPartial) {
    for (const Variant& v : allVariants()) {
        PstBuilder b(*v.layout, v.crypt);
        const auto a = noise(500, 7), c = noise(600, 8), d = noise(700, 9);
        const std::uint64_t ids[] = {b.addBlock(a), b.addBlock(c), b.addBlock(d)};
        const std::uint64_t x = b.addXBlock(ids, 1800);
        Opened o(b, v.treeIndex, {ids[2]});
        auto r = o.reader();
        const auto got = r.readBlock(x, true, true);
        EXPECT_EQ(got.bytes, concat({a, c})) << name(v);
        EXPECT_TRUE(got.partial) << name(v);
        EXPECT_EQ(r.counters().partialTrees, 1u) << name(v);
    }
}

// Header bytes that make an ordinary block: level 0, level 6 and above, or too few bytes.
TEST(BlockReader, OnlyLevelsOneToFiveAreDataTrees) {
    PstBuilder b(Layout::unicode(), NDB_CRYPT_NONE);
    const std::uint64_t child = b.addBlock(noise(100, 10));
    std::vector<std::uint64_t> ids;
    for (std::uint8_t level : {0, 1, 5, 6, 0x81}) {
        auto x = encodeXBlock(Layout::unicode(), 1, 100, std::span(&child, 1));
        x[1] = level;
        ids.push_back(b.addRawBlock(0x1000 + 4 * level, x));
    }
    Opened o(b, false);
    auto r = o.reader();
    const std::size_t sizes[] = {16, 100, 100, 16, 16};
    for (std::size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(r.readBlock(ids[i], true, true).size(), sizes[i]) << "level case " << i;
}

// Blocks that read as a heap-on-node are kept as they are in encoded files, but only when the
// whole heap header is plausible.
TEST(BlockReader, PlainHeapExemption) {
    for (CryptMethod crypt : {NDB_CRYPT_PERMUTE, NDB_CRYPT_CYCLIC}) {
        PstBuilder b(Layout::unicode(), crypt);
        auto heap = noise(200, 11);
        const std::uint8_t pc[] = {0x40, 0x00, 0xEC, 0xBC, 0x20, 0x00, 0x00, 0x00};
        std::copy(std::begin(pc), std::end(pc), heap.begin());
        auto tc = heap;
        tc[3] = 0x7C;
        auto badRoot = heap;
        badRoot[4] = 0x21;  // hidUserRoot not a heap id
        auto badHnpm = heap;
        badHnpm[0] = 0xFF;  // ibHnpm beyond the block
        const std::uint64_t ids[] = {b.addRawBlock(0x100, heap), b.addRawBlock(0x104, tc),
                                     b.addRawBlock(0x108, badRoot), b.addRawBlock(0x10C, badHnpm)};
        Opened o(b, true);
        auto r = o.reader();
        EXPECT_EQ(r.readBlock(ids[0], true, false).bytes, heap);
        EXPECT_EQ(r.readBlock(ids[1], true, false).bytes, tc);
        for (std::size_t i : {2, 3}) {
            auto expected = i == 2 ? badRoot : badHnpm;
            DecodePstBlock(expected, crypt, ids[i]);
            EXPECT_EQ(r.readBlock(ids[i], true, false).bytes, expected) << "case " << i;
        }
        EXPECT_TRUE(looksLikePlainHeap(heap));
        EXPECT_FALSE(looksLikePlainHeap(std::span(heap).first(7)));
    }
}

TEST(BlockReader, CyclicKeyIsTheLowThirtyTwoBitsOfAWideId) {
    PstBuilder b(Layout::unicode(), NDB_CRYPT_CYCLIC);
    const auto plain = noise(400, 12);
    auto stored = plain;
    const std::uint64_t bid = 0x7'0000'1234ull;
    DecodeCyclic(stored, 0x1234);
    b.addRawBlock(bid, stored);
    Opened o(b, false);
    auto r = o.reader();
    EXPECT_EQ(r.readBlock(bid, true, false).bytes, plain);
}

// 78 9C is a zlib stream only where compression exists; a stream that does not inflate is read
// as an ordinary block in 512-byte Unicode files, and kept as far as it inflates in 4 KB files.
// A compressed block holds the encoded bytes: it is inflated, then decoded. A stream that does not
// inflate completely is damage in 4 KB-page files and ordinary encoded bytes elsewhere, as is one
// that inflates beyond the layout's largest block.
TEST(BlockReader, CompressedBlocks) {
    for (const Layout* layout : {&Layout::ansi(), &Layout::unicode(), &Layout::unicode4k()}) {
        const auto text = std::vector<std::uint8_t>(layout->isUnicode4k() ? 20000 : 8000, 'x');
        auto encoded = text;
        EncodePstBlock(encoded, NDB_CRYPT_PERMUTE, 0x200);
        const auto stream = test::zlibCompress(encoded);
        auto broken = stream;
        broken.resize(stream.size() / 2);
        const auto tooLarge = test::zlibCompress(std::vector<std::uint8_t>(9000, 'x'));
        PstBuilder b(*layout, NDB_CRYPT_PERMUTE);
        const std::uint64_t good = b.addRawBlock(0x200, stream);
        const std::uint64_t bad = b.addRawBlock(0x204, broken);
        const std::uint64_t large = b.addRawBlock(0x208, tooLarge);
        Opened o(b, true);
        auto r = o.reader();
        auto permuted = [](std::vector<std::uint8_t> v) {
            DecodePermute(v);
            return v;
        };
        const auto g = r.readBlock(good, true, false);
        const auto d = r.readBlock(bad, true, false);
        const auto l = r.readBlock(large, true, false);
        switch (layout->kind) {
            case LayoutKind::Ansi:
                EXPECT_EQ(g.bytes, permuted(stream)) << "ANSI files have no compression";
                break;
            case LayoutKind::Unicode:
                EXPECT_EQ(g.bytes, text);
                EXPECT_EQ(d.bytes, permuted(broken)) << "read by the ordinary path";
                EXPECT_FALSE(d.damaged);
                EXPECT_EQ(l.bytes, permuted(tooLarge)) << "more than a block of the layout";
                break;
            case LayoutKind::Unicode4k:
                EXPECT_EQ(g.bytes, text);
                EXPECT_TRUE(d.damaged);
                EXPECT_FALSE(d.bytes.empty());
                EXPECT_EQ(std::vector<std::uint8_t>(
                              text.begin(), text.begin() + static_cast<std::ptrdiff_t>(d.size())),
                          d.bytes)
                    << "what inflated is a prefix of the text";
                EXPECT_EQ(r.counters().inflateFailures, 1u);
                EXPECT_EQ(l.size(), 9000u);
                break;
        }
    }
}

TEST(BlockReader, FirstLeafBlockFollowsXBlocksAndStopsOnCycles) {
    for (bool treeIndex : {false, true}) {
        PstBuilder b(Layout::unicode(), NDB_CRYPT_NONE);
        const std::uint64_t leaf = b.addBlock(noise(100, 13));
        const std::uint64_t x1 = b.addXBlock(std::span(&leaf, 1), 100);
        const std::uint64_t x2 = b.addXBlock(std::span(&x1, 1), 100);  // 01 01 over 01 01
        const std::uint64_t loopA = 0x3002, loopB = 0x3006;
        b.addRawBlock(loopA, encodeXBlock(Layout::unicode(), 1, 0, std::span(&loopB, 1)));
        b.addRawBlock(loopB, encodeXBlock(Layout::unicode(), 1, 0, std::span(&loopA, 1)));
        const std::uint64_t xx = b.addXXBlock(std::span(&x1, 1), 100);
        Opened o(b, treeIndex);
        auto r = o.reader();
        auto first = [&](std::uint64_t bid) {
            return o.index->block(r.FirstLeafBlock(o.index->findBlock(bid))).bid;
        };
        EXPECT_EQ(first(x1), leaf);
        EXPECT_EQ(first(x2), leaf);
        EXPECT_EQ(first(leaf), leaf);
        EXPECT_EQ(first(xx), xx) << "an XXBLOCK ends the walk";
        const auto cycle = first(loopA);
        EXPECT_TRUE(cycle == loopA || cycle == loopB);
    }
}

// Damaged data trees: each reads in bounded time and memory, never past its bytes, and keeps what
// can be kept.
TEST(BlockReader, DamagedTrees) {
    const Layout& L = Layout::unicode();
    PstBuilder b(L, NDB_CRYPT_NONE);
    const auto a = noise(1000, 14);
    const std::uint64_t child = b.addBlock(a);
    const auto shortTail = noise(5, 15);
    const std::uint64_t tail = b.addBlock(shortTail);

    // cEnt 0x7FFF in a 40-byte XBLOCK: only the ids the block holds are read.
    auto many = encodeXBlock(L, 1, 0, std::vector<std::uint64_t>(4, child));
    many[2] = 0xFF, many[3] = 0x7F;
    const std::uint64_t wide = b.addRawBlock(0x5002, many);
    // An XXBLOCK listing itself.
    const std::uint64_t self = 0x5006;
    b.addRawBlock(self, encodeXBlock(L, 2, 0, std::span(&self, 1)));
    // An XBLOCK listing one child a thousand times.
    const auto repeated = std::vector<std::uint64_t>(1000, child);
    const std::uint64_t thousand = b.addRawBlock(0x500A, encodeXBlock(L, 1, 0, repeated));
    // Two XXBLOCKs listing each other.
    const std::uint64_t p = 0x500E, q = 0x5012;
    b.addRawBlock(p, encodeXBlock(L, 2, 0, std::vector<std::uint64_t>{q, child}));
    b.addRawBlock(q, encodeXBlock(L, 2, 0, std::vector<std::uint64_t>{p}));
    // A stream whose last block is shorter than 16 bytes.
    const std::uint64_t shortLast = b.addXBlock(std::vector<std::uint64_t>{child, tail}, 1005);
    Opened o(b, true);
    auto r = o.reader();

    const auto w = r.readBlock(wide, true, true);
    EXPECT_EQ(w.bytes, a) << "the repeat of the same child ends the walk";
    EXPECT_TRUE(w.partial);
    const auto s = r.readBlock(self, true, true);
    EXPECT_TRUE(s.empty());
    EXPECT_TRUE(s.partial);
    const auto t = r.readBlock(thousand, true, true);
    EXPECT_EQ(t.bytes, a);
    EXPECT_TRUE(t.partial);
    const auto pq = r.readBlock(p, true, true);
    EXPECT_LE(pq.size(), a.size());
    EXPECT_TRUE(pq.partial);
    const auto sl = r.readBlock(shortLast, true, true);
    EXPECT_EQ(sl.bytes, concat({a, shortTail})) << "the short last block of a stream is kept";
    EXPECT_FALSE(sl.partial);
}

// A leaf read onto the end of a value's bytes adds exactly what reading it alone gives: decoded,
// inflated, or as a plain heap, whatever the layout and encoding; nothing for a block past the
// file's end.
TEST(BlockReader, ALeafAppendedAddsWhatReadingItGives) {
    for (const Variant& v : allVariants()) {
        PstBuilder b(*v.layout, v.crypt);
        auto heap = noise(200, 11);
        const std::uint8_t pc[] = {0x40, 0x00, 0xEC, 0xBC, 0x20, 0x00, 0x00, 0x00};
        std::copy(std::begin(pc), std::end(pc), heap.begin());
        std::vector<std::uint64_t> ids = {b.addBlock(noise(100, 1)), b.addBlock(noise(8000, 2)),
                                          b.addRawBlock(0x300, heap)};
        if (!v.layout->isAnsi()) {
            const auto text = std::vector<std::uint8_t>(7000, 'x');
            ids.push_back(b.addCompressedBlock(text));
            auto broken = test::zlibCompress(text);
            broken.resize(broken.size() / 2);
            ids.push_back(b.addRawBlock(0x304, broken));
        }
        Opened o(b, v.treeIndex);
        auto r = o.reader();
        auto appending = o.reader();
        const std::vector<std::uint8_t> before = {'a', 'b', 'c'};
        for (const std::uint64_t id : ids) {
            const BlockRef& ref = o.index->block(o.handle(id));
            const BlockData alone = r.readBlock(id, true, false);
            std::vector<std::uint8_t> out = before;
            bool damaged = false;
            const std::size_t added =
                appending.appendDecodedLeaf(ref.ib, ref.cb, ref.bid, out, damaged);
            EXPECT_EQ(added, alone.size()) << name(v) << " block " << id;
            EXPECT_EQ(out, concat({before, alone.bytes})) << name(v) << " block " << id;
            EXPECT_EQ(damaged, alone.damaged) << name(v) << " block " << id;
        }
        // Both ways count the same failures: a stream in a 4 KB-page file that stops short.
        EXPECT_EQ(appending.counters().inflateFailures, r.counters().inflateFailures) << name(v);
        EXPECT_EQ(appending.counters().unreadableBlocks, r.counters().unreadableBlocks) << name(v);
        std::vector<std::uint8_t> out = before;
        bool damaged = true;
        EXPECT_EQ(r.appendDecodedLeaf(o.file.size() - 63, 64, 4, out, damaged), 0u);
        EXPECT_EQ(out, before) << "nothing is added for a block past the end";
        EXPECT_FALSE(damaged);
    }
}

// Blocks of 0 to 7 bytes, blocks ending exactly at the end of the file, blocks beyond it, and an
// ANSI offset near 4 GB that must not wrap.
TEST(BlockReader, SizesAndOffsetsAtTheEdges) {
    PstBuilder b(Layout::ansi(), NDB_CRYPT_PERMUTE);
    std::vector<std::uint64_t> tiny;
    for (std::uint8_t n = 1; n < 8; ++n)
        tiny.push_back(b.addRawBlock(0x6000 + 4 * n, std::vector<std::uint8_t>(n, 0x01)));
    Opened o(b, true);
    auto r = o.reader();
    for (std::size_t i = 0; i < tiny.size(); ++i) {
        const auto got = r.readBlock(tiny[i], true, true);
        EXPECT_EQ(got.size(), i + 1) << "cb " << i + 1;
    }
    const std::uint64_t size = o.file.size();
    EXPECT_EQ(r.ReadScannedBlock(size - 64, 64, false, false, 4).size(), 64u)
        << "a block ending exactly at the end of the file is whole";
    EXPECT_TRUE(r.ReadScannedBlock(size - 63, 64, false, false, 4).empty());
    EXPECT_TRUE(r.ReadScannedBlock(0xFFFFFFC0ull, 0x100, true, true, 4).empty());
    EXPECT_TRUE(r.ReadScannedBlock(size, 0, true, true, 4).empty());
    EXPECT_EQ(ReadPstBlock32(o.file, 0, 4), (std::vector<std::uint8_t>{'!', 'B', 'D', 'N'}));
    EXPECT_EQ(ReadPstBlock64(o.file, size - 2, 4).size(), 4u) << "zeros past the end";
}

// The real compressed block of a 4 KB-page file reads as zlib inflates it.
TEST(BlockReader, RealFourKilobyteBlock) {
    const auto fragment = test::readFixture("fragments/data_block.3");
    ASSERT_EQ(fragment.size(), 8192u);
    test::TempDir dir;
    platform::SourceFile file;
    ASSERT_TRUE(file.open(dir.write("k.pst", fragment).string()));
    PstTreeIndex index(Layout::unicode4k());
    index.setCryptMethod(NDB_CRYPT_PERMUTE);
    index.appendBlock(0x2618, 0, 7992);
    BlockReader r(file, index);
    const auto got = r.readBlock(0x2618, true, true);
    const auto expected = test::zlibInflate(std::span(fragment).first(7992), 11866);
    ASSERT_TRUE(expected);
    EXPECT_EQ(got.size(), 11866u);
    EXPECT_EQ(got.bytes, *expected);
}

}  // namespace
}  // namespace velmarq::pst
