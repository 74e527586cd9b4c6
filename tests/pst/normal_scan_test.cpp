// The normal scan on synthetic files of every layout: short, unreadable and stopped files, the
// slots of node-tree leaf pages, the proofs and positions of data blocks, progress reports, the
// node tree rebuilt from the collected entries and the guess of the encoding.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "pst/ndb/block_trailer.h"
#include "pst/ndb/crypt.h"
#include "pst/scan/crypt_guess.h"
#include "pst/scan/live_leaf_pages.h"
#include "pst/scan/normal_scan.h"
#include "pst/scan/scan_node_tree.h"
#include "tests/support/damage.h"
#include "tests/support/moved_leaf_page.h"
#include "tests/support/pst_builder.h"
#include "tests/support/temp_dir.h"

namespace velmarq::pst {
namespace {

using platform::ProgressBar;
using platform::ScanOutcome;
using platform::ScanText;
using test::BTree;
using test::PstBuilder;

const Layout* const kLayouts[] = {&Layout::ansi(), &Layout::unicode(), &Layout::unicode4k()};

// Bytes that hold no page or trailer pattern: neighbours always differ by 7.
std::vector<std::uint8_t> filler(std::size_t size, std::uint8_t seed = 1) {
    std::vector<std::uint8_t> out(size);
    for (std::size_t i = 0; i < size; ++i)
        out[i] = static_cast<std::uint8_t>(seed + 7 * i);
    return out;
}

// A built file and where everything landed in it.
struct Made {
    std::vector<std::uint8_t> bytes;
    test::BuildMap map;
};

// Zeros right before B-tree entries can read as a block with a valid trailer, since the CRC of
// zeros is 0: a block-tree entry gives cb, cRef as the signature, zero padding as the CRC and the
// next entry's id; a node-tree entry gives cb and signature from its node id, and its data block's
// id. So that the scan finds only what the cases put there, the zeros the builder leaves between
// its last block and its first page become old bytes, as free space in a used file holds, and
// node ids stay below 0x10000 (a zero signature).
Made make(PstBuilder& builder) {
    Made made;
    made.bytes = builder.build();
    made.map = builder.map();
    std::uint64_t from = 0, to = made.bytes.size();
    for (const auto& block : made.map.blocks)
        from = std::max(from, block.ib + block.span);
    for (const auto& page : made.map.pages)
        to = std::min(to, page.ib);
    const auto old = filler(to - from, 0x5D);
    std::copy(old.begin(), old.end(), made.bytes.begin() + static_cast<std::ptrdiff_t>(from));
    return made;
}

const test::PlacedPage& onlyLeaf(const Made& made) {
    const auto leaves = made.map.pagesAt(BTree::Node, 0);
    if (leaves.size() != 1)
        test::fixtureMisuse("the case expects one node-tree leaf page");
    return *leaves.front();
}

struct Scan {
    explicit Scan(const Layout& layout) : index(layout) {}
    PstScanIndex index;
    NormalScanReport report;
};

std::unique_ptr<Scan> scanBytes(const Layout& layout, const std::vector<std::uint8_t>& bytes,
                                platform::ScanObserver* observer = nullptr,
                                platform::StopToken* stop = nullptr, ScanPassOptions options = {}) {
    test::TempDir dir;
    const auto path = dir.write("scan.pst", bytes);
    auto scan = std::make_unique<Scan>(layout);
    platform::StopToken noStop;
    scan->report =
        BuildScanIndex(path.string(), scan->index, stop ? *stop : noStop, observer, options);
    return scan;
}

// The node tree as text: siblings in list order, children in parentheses, ids in hex. A record
// standing for the k-th accepted copy of its data block (k > 0) is marked "*k"; withBlocks adds
// the id of each record's data block ("21/8").
std::string render(const PstScanIndex& index, bool withBlocks = false) {
    const NodeTree& t = index.nodes();
    std::ostringstream out;
    out << std::hex;
    std::function<void(NodeIndex)> siblings = [&](NodeIndex first) {
        for (NodeIndex i = first; i != kNoNode; i = t[i].pNext) {
            if (i != first)
                out << ' ';
            out << t[i].nid;
            if (const BlockHandle h = t[i].dataBlock; h != kNoBlock) {
                if (withBlocks)
                    out << '/' << index.block(h).bid;
                const auto same = index.blocks().withId(index.block(h).bid);
                if (const auto k = std::find(same.begin(), same.end(), h) - same.begin(); k > 0)
                    out << '*' << k;
            }
            if (t[i].pFirstChild != kNoNode) {
                out << '(';
                siblings(t[i].pFirstChild);
                out << ')';
            }
        }
    };
    if (!t.empty())
        siblings(t.first());
    return out.str();
}

// Every stored offset of the accepted copies of one block id, in the order they were accepted.
std::vector<std::uint64_t> acceptedAt(const PstScanIndex& index, std::uint64_t bid) {
    std::vector<std::uint64_t> out;
    for (BlockHandle h : index.blocks().withId(bid))
        out.push_back(index.block(h).ib);
    return out;
}

// Progress and status reports, in order; a test may act on one as it arrives.
struct Event {
    enum Kind { Range, Step, Position, Status, Extra } kind;
    ProgressBar bar = ProgressBar::Main;
    int a = 0, b = 0;
};

class Recorder : public platform::ScanObserver {
  public:
    std::vector<Event> events;
    std::function<void(const Event&)> onEvent;

    void setRange(ProgressBar bar, int low, int high) override {
        add({Event::Range, bar, low, high});
    }
    void step(ProgressBar bar) override { add({Event::Step, bar}); }
    void setPosition(ProgressBar bar, int position) override {
        add({Event::Position, bar, position});
    }
    void status(ScanText text) override {
        add({Event::Status, ProgressBar::Main, static_cast<int>(text)});
    }
    void showExtra() override { add({Event::Extra}); }

    int count(Event::Kind kind, ProgressBar bar, std::size_t from = 0,
              std::size_t to = SIZE_MAX) const {
        int n = 0;
        for (std::size_t i = from; i < std::min(to, events.size()); ++i)
            n += events[i].kind == kind && events[i].bar == bar;
        return n;
    }
    std::size_t indexOf(Event::Kind kind, int a) const {
        for (std::size_t i = 0; i < events.size(); ++i)
            if (events[i].kind == kind && events[i].a == a)
                return i;
        return SIZE_MAX;
    }

  private:
    void add(const Event& e) {
        events.push_back(e);
        if (onEvent)
            onEvent(e);
    }
};

constexpr std::uint64_t kRootFolder = 0x122;

// A root folder naming itself as parent and 60 children below it, each with a data block of
// blockBytes: more than 50 entries with a parent, so building the tree steps the main bar.
Made folderWithChildren(const Layout& layout, std::size_t blockBytes) {
    PstBuilder b(layout, NDB_CRYPT_NONE);
    b.addNode({kRootFolder, b.addBlock(filler(blockBytes)), 0, kRootFolder});
    for (std::uint64_t i = 0; i < 60; ++i)
        b.addNode({0x2024 + 0x20 * i, b.addBlock(filler(blockBytes, static_cast<std::uint8_t>(i))),
                   0, kRootFolder});
    return make(b);
}

TEST(NormalScan, ShortUnopenableAndStoppedFilesLeaveAnEmptyIndex) {
    for (const Layout* layout : kLayouts) {
        SCOPED_TRACE(layoutName(layout->kind));
        const Made made = folderWithChildren(*layout, 4000);

        // Shorter than the first offset scanned: nothing is read.
        for (const std::uint64_t size : {0ull, 0x200ull, 0x47EFull}) {
            auto bytes = made.bytes;
            test::truncateFile(bytes, size);
            const auto scan = scanBytes(*layout, bytes);
            EXPECT_EQ(scan->report.outcome, ScanOutcome::Empty) << size;
            EXPECT_TRUE(scan->index.empty()) << size;
            EXPECT_EQ(scan->index.blocks().size(), 0u) << size;
        }

        // Cannot be opened: its own outcome, no report to the observer, and what the index held
        // before is gone.
        test::TempDir dir;
        for (const auto& path : {dir.path() / "absent.pst", dir.path()}) {
            PstScanIndex index(*layout);
            index.fileBlock(8, 0x8000, 64);
            index.nodes().appendTopLevel({.nid = 0x21});
            Recorder recorder;
            platform::StopToken stop;
            const auto report = BuildScanIndex(path.string(), index, stop, &recorder);
            EXPECT_EQ(report.outcome, ScanOutcome::OpenFailed) << path;
            EXPECT_TRUE(index.empty()) << path;
            EXPECT_EQ(index.blocks().size(), 0u) << path;
            EXPECT_TRUE(recorder.events.empty()) << path;
        }

        // Stopped at the pass's first progress report, with small segments so that more follow.
        constexpr std::uint64_t kSegment = 64 * 1024;
        ASSERT_GT(made.bytes.size(), 3 * kSegment);
        platform::StopToken stop;
        Recorder recorder;
        recorder.onEvent = [&](const Event& e) {
            if (e.kind == Event::Position && e.bar == ProgressBar::Main)
                stop.requestStop();
        };
        const auto stopped = scanBytes(*layout, made.bytes, &recorder, &stop, {2, kSegment});
        EXPECT_EQ(stopped->report.outcome, ScanOutcome::Stopped);
        EXPECT_TRUE(stopped->report.pass.stopped);
        EXPECT_TRUE(stopped->index.empty());
        EXPECT_EQ(stopped->index.blocks().size(), 0u);
        EXPECT_EQ(stopped->index.nodes().size(), 0u);

        const auto whole = scanBytes(*layout, made.bytes, nullptr, nullptr, {2, kSegment});
        EXPECT_EQ(whole->report.outcome, ScanOutcome::Ok) << "the file itself is fine";
        EXPECT_EQ(whole->index.nodes().size(), 61u);
    }
}

// Writes the trailer of a page again with another cEnt.
void setCEnt(Made& made, const test::PlacedPage& page, std::uint16_t cEnt) {
    const Layout& layout = *made.map.layout;
    const auto bytes = std::span<std::uint8_t>(made.bytes).subspan(page.ib, layout.page.size);
    auto trailer = parseBtPageTrailer(layout, bytes, page.ib).value();
    trailer.cEnt = cEnt;
    finishBtPage(layout, bytes, page.ib, trailer);
}

TEST(NormalScan, LeafPageSlots) {
    constexpr std::uint64_t kRepeated = 0x4242;
    struct Case {
        const char* what;
        std::function<void(Made&, const test::PlacedPage&)> damage;
        const char* tree;  // five parentless nodes 21..a1 on blocks 4..14 to start with
        std::uint64_t pages, entries;
    };
    const Case cases[] = {
        {"slots past cEnt are read up to the first empty one",
         [](Made& m, const test::PlacedPage& leaf) {
             setCEnt(m, leaf, 3);
             test::rewriteEntry(m.bytes, m.map, leaf, 6, NbtEntry{0xC1, 4, 0, 0});
         },
         "21/4 41/8 61/c 81/10 a1/14", 1, 5},
        {"a slot holding one repeated value is passed over, not taken as the end",
         [](Made& m, const test::PlacedPage& leaf) {
             test::rewriteEntry(m.bytes, m.map, leaf, 1,
                                NbtEntry{kRepeated, kRepeated, kRepeated, kRepeated});
         },
         "21/4 61/c 81/10 a1/14", 1, 4},
        {"a slot with node id 0 and a data block is kept",
         [](Made& m, const test::PlacedPage& leaf) {
             test::rewriteEntry(m.bytes, m.map, leaf, 1, NbtEntry{0, 8, 0, 0});
         },
         "0/8 21/4 61/c 81/10 a1/14", 1, 5},
        {"a second copy of the page adds nothing",
         [](Made& m, const test::PlacedPage& leaf) {
             test::plantCopy(m.bytes, m.map, leaf, m.bytes.size());
         },
         "21/4 41/8 61/c 81/10 a1/14", 2, 5},
        {"two entries of one node with different data blocks: only the newer gives a record",
         [](Made& m, const test::PlacedPage& leaf) {
             test::rewriteEntry(m.bytes, m.map, leaf, 1, NbtEntry{0x21, 8, 0, 0});
         },
         "21/8 61/c 81/10 a1/14", 1, 5},
    };
    for (const Layout* layout : kLayouts) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(layoutName(layout->kind)) + ": " + c.what);
            PstBuilder b(*layout, NDB_CRYPT_NONE);
            for (std::uint64_t nid = 0x21; nid <= 0xA1; nid += 0x20)
                b.addNode({nid, b.addBlock(filler(100)), 0, 0});
            // Were the repeated-value slot taken as an entry, it would find this block.
            b.addRawBlock(kRepeated, filler(100));
            Made made = make(b);
            c.damage(made, onlyLeaf(made));
            const auto scan = scanBytes(*layout, made.bytes);
            EXPECT_EQ(render(scan->index, true), c.tree);
            EXPECT_EQ(scan->report.pages, c.pages);
            EXPECT_EQ(scan->report.entries, c.entries);
        }
    }
}

TEST(NormalScan, BlocksAcceptedByCrcOrSignature) {
    constexpr std::uint64_t kOriginal = 0, kElsewhere = 1;
    struct Case {
        const char* what;
        // Gets the block as built and where a copy may be planted (past the end of the file).
        std::function<void(Made&, const test::PlacedBlock&, std::uint64_t)> damage;
        std::vector<std::uint64_t> accepted;  // kOriginal, kElsewhere, in file order
    };
    const Case cases[] = {
        {"intact", [](Made&, const test::PlacedBlock&, std::uint64_t) {}, {kOriginal}},
        {"wrong CRC, right signature",
         [](Made& m, const test::PlacedBlock& block, std::uint64_t) {
             test::corruptCrc(m.bytes, m.map, block);
         },
         {kOriginal}},
        {"a copy with a valid trailer",
         [](Made& m, const test::PlacedBlock& block, std::uint64_t at) {
             test::plantCopy(m.bytes, m.map, block, at);
         },
         {kOriginal, kElsewhere}},
        {"a stale copy: right CRC, signature of the old place",
         [](Made& m, const test::PlacedBlock& block, std::uint64_t at) {
             test::plantCopy(m.bytes, m.map, block, at, {}, test::CopyTrailer::Stale);
         },
         {kOriginal, kElsewhere}},
        {"a stale copy with changed data: wrong CRC and wrong signature",
         [](Made& m, const test::PlacedBlock& block, std::uint64_t at) {
             const test::Patch patch{5, {0xEE}};
             test::plantCopy(m.bytes, m.map, block, at, {&patch, 1}, test::CopyTrailer::Stale);
         },
         {kOriginal}},
        {"a stale copy with a corrupted CRC",
         [](Made& m, const test::PlacedBlock& block, std::uint64_t at) {
             test::plantCopy(m.bytes, m.map, block, at, {}, test::CopyTrailer::Stale);
             test::PlacedBlock copy = block;
             copy.ib = at;
             test::corruptCrc(m.bytes, m.map, copy);
         },
         {kOriginal}},
    };
    for (const Layout* layout : kLayouts) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(layoutName(layout->kind)) + ": " + c.what);
            PstBuilder b(*layout, NDB_CRYPT_NONE);
            const std::uint64_t bid = b.addBlock(filler(200));
            b.addNode({0x21, bid, 0, 0});
            Made made = make(b);
            const test::PlacedBlock block = made.map.block(bid);
            const std::uint64_t elsewhere = made.bytes.size();
            ASSERT_EQ(elsewhere % layout->blockAlignment, 0u);
            ASSERT_NE(ComputeSig(elsewhere, bid), ComputeSig(block.ib, bid));
            c.damage(made, block, elsewhere);

            const auto scan = scanBytes(*layout, made.bytes);
            std::vector<std::uint64_t> expected;
            for (std::uint64_t place : c.accepted)
                expected.push_back(place == kOriginal ? block.ib : elsewhere);
            EXPECT_EQ(acceptedAt(scan->index, bid), expected);
            // Every copy is kept in the index, but the node is listed once, on its own place.
            const auto records = scan->index.nodes().recordsOf(0x21);
            ASSERT_EQ(records.size(), 1u);
            const BlockHandle data = scan->index.nodes()[records[0]].dataBlock;
            ASSERT_NE(data, kNoBlock);
            EXPECT_EQ(scan->index.block(data).ib, block.ib);
        }
    }
}

// One block in 65,536 has a signature of 0, stored as a zero wSig: taken when its CRC holds too,
// never on a zero wSig alone.
TEST(NormalScan, BlockWhoseSignatureIsZero) {
    struct Case {
        const char* what;
        // Gets the copy planted where the block's signature is 0.
        std::function<void(Made&, const test::PlacedBlock&)> damage;
        bool copyAccepted;
    };
    const Case cases[] = {
        {"signature and CRC hold", [](Made&, const test::PlacedBlock&) {}, true},
        {"the CRC fails",
         [](Made& m, const test::PlacedBlock& copy) { test::corruptCrc(m.bytes, m.map, copy); },
         false},
    };
    for (const Layout* layout : kLayouts) {
        // The place past the end of the file where the copy goes, then an id whose signature
        // there is 0 (its halves equal; bits 0 and 1 clear, as a data block's).
        const auto build = [&](std::uint64_t bid) {
            PstBuilder b(*layout, NDB_CRYPT_NONE);
            b.addRawBlock(bid, filler(200));
            b.addNode({0x21, bid, 0, 0});
            return make(b);
        };
        const std::uint64_t at = build(0x1000).bytes.size();
        ASSERT_EQ(at % layout->blockAlignment, 0u);
        const std::uint64_t bid = at ^ 0x00040004;
        ASSERT_EQ(ComputeSig(at, bid), 0);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(layoutName(layout->kind)) + ": " + c.what);
            Made made = build(bid);
            ASSERT_EQ(made.bytes.size(), at);
            const test::PlacedBlock block = made.map.block(bid);
            test::plantCopy(made.bytes, made.map, block, at);
            test::PlacedBlock copy = block;
            copy.ib = at;
            c.damage(made, copy);

            const auto scan = scanBytes(*layout, made.bytes);
            std::vector<std::uint64_t> expected{block.ib};
            if (c.copyAccepted)
                expected.push_back(at);
            EXPECT_EQ(acceptedAt(scan->index, bid), expected);
        }
    }
}

TEST(NormalScan, BlockStartCountedBackFromItsTrailer) {
    // A block whose start would be offset 0 is never accepted; one block further it is. Only a
    // span scanned from offset 0 can show it: the whole-file pass starts past any such trailer.
    constexpr std::uint64_t kBid = 0x44, kEnd = 0x3000;
    for (const Layout* layout : kLayouts) {
        for (const std::uint64_t ib : {std::uint64_t{0}, std::uint64_t{layout->blockAlignment}}) {
            SCOPED_TRACE(std::string(layoutName(layout->kind)) + " block at " + std::to_string(ib));
            std::vector<std::uint8_t> buffer(kEnd + kScanLookAhead);
            const auto data = filler(100);
            encodeBlock(*layout, ib, kBid, data,
                        std::span(buffer).subspan(ib, layout->blockSpan(100)));
            ScanFindings found;
            scanSpan(*layout, buffer, 0, 0, kEnd, kEnd, found);
            if (ib == 0) {
                EXPECT_TRUE(found.blocks.empty());
            } else {
                ASSERT_EQ(found.blocks.size(), 1u);
                EXPECT_EQ(found.blocks[0].bid, kBid);
                EXPECT_EQ(found.blocks[0].ib, ib);
                EXPECT_EQ(found.blocks[0].cb, 100u);
            }
        }
    }

    // 4 KB pages: a block of 488 bytes whose trailer (its cb field first) lies at 0x12FE8 starts
    // at 0x12E00, 488 bytes back, which is already a multiple of 512.
    {
        SCOPED_TRACE("Unicode 4 KB, cb 488");
        const Layout& layout = Layout::unicode4k();
        PstBuilder b(layout, NDB_CRYPT_NONE);
        b.addRawBlock(0x1000, std::vector<std::uint8_t>(0x12E00 - 0x4800 - 24));
        const std::uint64_t bid = b.addBlock(filler(488));
        b.addNode({0x21, bid, 0, 0});
        const Made made = make(b);
        ASSERT_EQ(made.map.block(bid).ib, 0x12E00u);
        ASSERT_EQ(made.map.trailerIb(made.map.block(bid)), 0x12FE8u);
        const auto scan = scanBytes(layout, made.bytes);
        EXPECT_EQ(acceptedAt(scan->index, bid), std::vector<std::uint64_t>{0x12E00});
        EXPECT_EQ(render(scan->index, true), "21/4");
    }

    // ANSI: a block whose last data bytes, right before its trailer, read 1F 10 00 (as cEntMax,
    // cbEnt and cLevel of a leaf page would) is still a block. 52 and 116 bytes leave no padding.
    struct AnsiCase {
        std::uint32_t cb;
        std::uint8_t before;  // the byte before 1F 10 00, where a page keeps cEnt
    };
    for (const AnsiCase c : {AnsiCase{52, 0x05}, AnsiCase{116, 0xFF}}) {
        SCOPED_TRACE("ANSI, cb " + std::to_string(c.cb));
        const Layout& layout = Layout::ansi();
        PstBuilder b(layout, NDB_CRYPT_NONE);
        auto data = filler(c.cb);
        const std::array<std::uint8_t, 4> tail = {c.before, 0x1F, 0x10, 0x00};
        std::copy(tail.begin(), tail.end(), data.end() - 4);
        const std::uint64_t bid = b.addBlock(data);
        b.addNode({0x21, bid, 0, 0});
        const Made made = make(b);
        const test::PlacedBlock& block = made.map.block(bid);
        ASSERT_EQ(made.map.trailerIb(block), block.ib + c.cb) << "no padding";
        const auto scan = scanBytes(layout, made.bytes);
        EXPECT_EQ(acceptedAt(scan->index, bid), std::vector<std::uint64_t>{block.ib});
        EXPECT_EQ(render(scan->index, true), "21/4");
    }
}

// An ANSI file is not limited to 4 GB: a block above 2^32 is found and filed with its whole
// offset. The file is sparse, and only a span around the block is read and scanned.
TEST(NormalScan, AnsiBlockAboveFourGigabytes) {
    const Layout& layout = Layout::ansi();
    constexpr std::uint64_t kOrigin = (1ull << 32) + 0x40000;
    constexpr std::uint64_t kFrom = kOrigin + kScanLookBack, kTo = kFrom + 0x2000;
    constexpr std::uint64_t kIb = kFrom + 0x1000, kBid = 0x1234;
    constexpr std::uint32_t kCb = 100;

    std::vector<std::uint8_t> block(layout.blockSpan(kCb));
    encodeBlock(layout, kIb, kBid, filler(kCb), block);
    test::TempDir dir;
    const auto path = dir.path() / "large.pst";
    {
        std::ofstream out(path, std::ios::binary);
        out.seekp(static_cast<std::streamoff>(kIb));
        out.write(reinterpret_cast<const char*>(block.data()),
                  static_cast<std::streamsize>(block.size()));
    }
    std::filesystem::resize_file(path, kTo + 0x10000);

    platform::SourceFile file;
    ASSERT_TRUE(file.open(path.string()));
    ASSERT_EQ(file.size(), kTo + 0x10000);
    std::vector<std::uint8_t> buffer(kTo - kOrigin + kScanLookAhead);
    file.readAt(kOrigin, buffer);

    ScanFindings found;
    scanSpan(layout, buffer, kOrigin, kFrom, kTo, file.size(), found);
    ASSERT_EQ(found.blocks.size(), 1u);
    EXPECT_EQ(found.blocks[0].bid, kBid);
    EXPECT_EQ(found.blocks[0].ib, kIb);
    EXPECT_EQ(found.blocks[0].cb, kCb);

    PstScanIndex index(layout);
    ScanCollector collector(index);
    collector.take(std::move(found));
    const BlockHandle h = index.FindIdInRangeTrees(kBid);
    ASSERT_NE(h, kNoBlock);
    EXPECT_EQ(index.block(h).ib, kIb);
}

TEST(NormalScan, ProgressAndStatusReports) {
    struct Case {
        const char* what;
        bool stopBeforeTree;  // requested when the second status text is shown
        ScanOutcome outcome;
        int mainSteps;  // two at the end, one more per 50 entries placed in the tree
    };
    const Case cases[] = {
        {"a whole scan", false, ScanOutcome::Ok, 3},
        {"stopped after the pass: no tree, no guess", true, ScanOutcome::Stopped, 2},
    };
    for (const Layout* layout : kLayouts) {
        const Made made = folderWithChildren(*layout, 100);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(layoutName(layout->kind)) + ": " + c.what);
            platform::StopToken stop;
            Recorder r;
            r.onEvent = [&](const Event& e) {
                if (c.stopBeforeTree && e.kind == Event::Status &&
                    e.a == static_cast<int>(ScanText::BuildingTree))
                    stop.requestStop();
            };
            const auto scan = scanBytes(*layout, made.bytes, &r, &stop);
            EXPECT_EQ(scan->report.outcome, c.outcome);
            EXPECT_EQ(scan->index.empty(), c.outcome != ScanOutcome::Ok);

            const std::size_t scanning = r.indexOf(Event::Status, 145);
            const std::size_t collecting = r.indexOf(Event::Status, 147);
            ASSERT_LT(scanning, collecting);
            EXPECT_EQ(r.count(Event::Status, ProgressBar::Main), 2);
            EXPECT_EQ(r.count(Event::Extra, ProgressBar::Main), 1);
            ASSERT_GE(r.events.size(), 2u);
            EXPECT_EQ(r.events[0].kind, Event::Range);
            EXPECT_EQ(r.events[1].kind, Event::Range);
            for (const Event& e : {r.events[0], r.events[1]})
                EXPECT_EQ(std::make_pair(e.a, e.b), e.bar == ProgressBar::Main
                                                        ? std::make_pair(0, 500)
                                                        : std::make_pair(0, 12));
            EXPECT_NE(r.events[0].bar, r.events[1].bar);
            EXPECT_EQ(r.count(Event::Range, ProgressBar::Main), 1);
            EXPECT_EQ(r.count(Event::Range, ProgressBar::Second), 1);

            // The second bar: once after the first text, twice after the pass, once after the
            // tree and once at the very end; during the pass it follows the pass's bytes, so that
            // it moves while most of the work is done and ends full.
            EXPECT_EQ(r.count(Event::Step, ProgressBar::Second, 0, scanning), 0);
            EXPECT_EQ(r.count(Event::Step, ProgressBar::Second, scanning, collecting), 3);
            EXPECT_EQ(r.count(Event::Step, ProgressBar::Second, collecting), 2);
            EXPECT_GE(r.count(Event::Position, ProgressBar::Second, scanning, collecting), 1);
            EXPECT_EQ(r.count(Event::Position, ProgressBar::Second, collecting), 0);
            int second = 0;
            std::vector<int> secondSeen;
            for (const Event& e : r.events) {
                if (e.bar != ProgressBar::Second ||
                    (e.kind != Event::Step && e.kind != Event::Position))
                    continue;
                second = e.kind == Event::Step ? second + 1 : e.a;
                secondSeen.push_back(second);
            }
            EXPECT_TRUE(std::is_sorted(secondSeen.begin(), secondSeen.end()));
            EXPECT_EQ(second, 12);
            EXPECT_EQ(r.count(Event::Step, ProgressBar::Main, collecting), c.mainSteps);

            // The main bar ends full; only the second bar's last step follows.
            std::vector<const Event*> main;
            for (const Event& e : r.events)
                if (e.bar == ProgressBar::Main && e.kind != Event::Status && e.kind != Event::Extra)
                    main.push_back(&e);
            ASSERT_FALSE(main.empty());
            EXPECT_EQ(main.back()->kind, Event::Position);
            EXPECT_EQ(main.back()->a, 500);
            EXPECT_EQ(r.events.back().kind, Event::Step);
            EXPECT_EQ(r.events.back().bar, ProgressBar::Second);
        }
    }
}

// One node entry of a tree case. Every node has its own data block unless it has none; a block
// may have further accepted copies, planted past the end of the file.
struct TreeNode {
    std::uint64_t nid;
    std::uint32_t nidParent;
    bool hasBlock = true;
    int extraCopies = 0;
};

TEST(NormalScan, NodeTreeFromCollectedEntries) {
    constexpr std::uint64_t kMissingBid = 0x7770;
    struct Case {
        const char* what;
        std::vector<TreeNode> nodes;  // in the order of the slots of the one leaf page
        const char* tree;
    };
    const Case cases[] = {
        {"naming itself as parent makes a top-level record; a record of node 0 adopts nothing",
         {{0x0, 0x4242}, {0x21, 0x21}},
         "0 21"},
        {"a data block in three copies gives one record, on the first copy",
         {{kRootFolder, kRootFolder}, {0x2024, kRootFolder, true, 2}},
         "122(2024)"},
        {"a node whose block has two copies is one record, holding its children",
         {{kRootFolder, kRootFolder}, {0x2082, kRootFolder, true, 1}, {0x3024, 0x2082}},
         "122(2082(3024))"},
        {"an entry without its data block gives no record; its children go to the top level",
         {{kRootFolder, kRootFolder, false}, {0x2024, kRootFolder}, {0x2044, kRootFolder}},
         "2024 2044"},
        {"a folder sorting after its child is added ahead and again; later children join the first",
         {{kRootFolder, kRootFolder}, {0x1024, 0x2082}, {0x2082, kRootFolder}, {0x3024, 0x2082}},
         "122(2082(1024 3024) 2082)"},
        {"a parent cycle: the node added ahead is not added again below itself",
         {{0x1024, 0x2044}, {0x2044, 0x1024}},
         "2044(1024)"},
        {"a parent whose own parent is missing goes to the top level, its child below it",
         {{0x1024, 0x2082}, {0x2082, 0x8888}},
         "2082(1024) 2082"},
        {"top level: records made by the walk, then the parentless ones by node id",
         {{0x61, 0}, {0x8022, 0x9999}, {0x21, 0}, {kRootFolder, kRootFolder}},
         "122 8022 21 61"},
    };
    for (const Layout* layout : kLayouts) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(layoutName(layout->kind)) + ": " + c.what);
            PstBuilder b(*layout, NDB_CRYPT_NONE);
            std::vector<NbtEntry> entries;
            for (const TreeNode& n : c.nodes)
                entries.push_back(
                    {n.nid, n.hasBlock ? b.addBlock(filler(64)) : kMissingBid, 0, n.nidParent});
            for (const NbtEntry& e : entries)
                b.addNode(e);
            Made made = make(b);
            // The builder sorts a page's entries; a damaged file need not.
            const test::PlacedPage& leaf = onlyLeaf(made);
            for (std::uint32_t slot = 0; slot < entries.size(); ++slot)
                test::rewriteEntry(made.bytes, made.map, leaf, slot, entries[slot]);
            for (std::size_t i = 0; i < c.nodes.size(); ++i) {
                for (int k = 0; k < c.nodes[i].extraCopies; ++k)
                    test::plantCopy(made.bytes, made.map, made.map.block(entries[i].bidData),
                                    made.bytes.size());
            }

            const auto scan = scanBytes(*layout, made.bytes);
            EXPECT_EQ(render(scan->index), c.tree);
            const NodeTree& t = scan->index.nodes();
            for (NodeIndex i = t.first(); i != kNoNode; i = t.nextInPreorder(i)) {
                const NodeRecord& r = t[i];
                const auto node = std::find_if(c.nodes.begin(), c.nodes.end(),
                                               [&](const TreeNode& n) { return n.nid == r.nid; });
                ASSERT_NE(node, c.nodes.end());
                // A parent id naming the node itself is kept as "no parent".
                EXPECT_EQ(r.nidParent, node->nidParent == node->nid ? 0 : node->nidParent)
                    << std::hex << r.nid;
                EXPECT_TRUE(r.bAvailable) << std::hex << r.nid;
                std::uint32_t children = 0;
                for (NodeIndex k = r.pFirstChild; k != kNoNode; k = t[k].pNext)
                    ++children;
                EXPECT_EQ(r.cChildren, children) << std::hex << r.nid;
            }
        }
    }
}

// Several entries of one node (stale leaf pages keep old ones): only the best gives a record, which
// takes the node's children, so the node is listed once. A block whose CRC fails is a stale copy,
// so it never outranks one whose CRC holds; otherwise the higher block id, written later, wins,
// and among entries of one block the first found.
TEST(NormalScan, RecordsOfOneNodeBestFirst) {
    struct Slot {
        std::uint64_t nid;
        std::uint32_t nidParent;
        int block;  // which of the blocks made for the case (ids 4, 8, c, ...)
    };
    struct Case {
        const char* what;
        std::vector<Slot> slots;  // in the order of the slots of the one leaf page
        int crcFails;             // the block whose CRC is broken, or -1
        const char* tree;
    };
    const Case cases[] = {
        {"the newer block comes first and takes the children, wherever its slot",
         {{kRootFolder, kRootFolder, 0},
          {0x2082, kRootFolder, 2},
          {0x2082, kRootFolder, 1},
          {0x3024, 0x2082, 3}},
         -1,
         "122/4(2082/c(3024/10))"},
        {"a block whose CRC fails is outranked whatever its id",
         {{kRootFolder, kRootFolder, 0},
          {0x2082, kRootFolder, 1},
          {0x2082, kRootFolder, 2},
          {0x3024, 0x2082, 3}},
         2,
         "122/4(2082/8(3024/10))"},
        {"an outranked entry naming another parent leaves nothing there",
         {{kRootFolder, kRootFolder, 0},
          {0x2042, kRootFolder, 1},
          {0x2082, 0x2042, 2},
          {0x2082, kRootFolder, 3},
          {0x3024, 0x2082, 4}},
         -1,
         "122/4(2042/8 2082/10(3024/14))"},
        {"entries of one block under two parents are equal: the first found places the node",
         {{kRootFolder, kRootFolder, 0},
          {0x2042, kRootFolder, 1},
          {0x2082, 0x2042, 2},
          {0x2082, kRootFolder, 2},
          {0x3024, 0x2082, 3}},
         -1,
         "122/4(2042/8(2082/c(3024/10)))"},
    };
    for (const Layout* layout : kLayouts) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(layoutName(layout->kind)) + ": " + c.what);
            PstBuilder b(*layout, NDB_CRYPT_NONE);
            std::vector<std::uint64_t> bids;
            for (const Slot& s : c.slots)
                while (static_cast<int>(bids.size()) <= s.block)
                    bids.push_back(b.addBlock(filler(64, static_cast<std::uint8_t>(bids.size()))));
            std::vector<NbtEntry> entries;
            for (const Slot& s : c.slots)
                entries.push_back({s.nid, bids[static_cast<std::size_t>(s.block)], 0, s.nidParent});
            for (const NbtEntry& e : entries)
                b.addNode(e);
            Made made = make(b);
            // The builder sorts a page's entries; a damaged file need not.
            const test::PlacedPage& leaf = onlyLeaf(made);
            for (std::uint32_t slot = 0; slot < entries.size(); ++slot)
                test::rewriteEntry(made.bytes, made.map, leaf, slot, entries[slot]);
            if (c.crcFails >= 0)
                test::corruptCrc(made.bytes, made.map,
                                 made.map.block(bids[static_cast<std::size_t>(c.crcFails)]));

            const auto scan = scanBytes(*layout, made.bytes);
            EXPECT_EQ(render(scan->index, true), c.tree);
            const auto records = scan->index.nodes().recordsOf(0x2082);
            ASSERT_EQ(records.size(), 1u);
            const NodeTree& t = scan->index.nodes();
            EXPECT_FALSE(scan->index.block(t[records[0]].dataBlock).crcFails);
        }
    }
}

// A stale copy of a leaf page, left where the page once stood, repeats the entry of a node with
// the block the node had before. The node is listed once, with the newer block, whichever page
// holds it; the older block stays filed in the index and kept as the record's other copy.
TEST(NormalScan, StaleLeafPageRepeatingANodeGivesOneRecord) {
    constexpr std::uint64_t kItem = 0x200024;
    struct Case {
        const char* what;
        bool livePageNewer;
    };
    const Case cases[] = {
        {"the stale page holds the older block", true},
        {"the stale page holds the newer block", false},
    };
    for (const Layout* layout : kLayouts) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(layoutName(layout->kind)) + ": " + c.what);
            PstBuilder b(*layout, NDB_CRYPT_NONE);
            const std::uint64_t root = b.addBlock(filler(64, 1));
            const std::uint64_t older = b.addBlock(filler(64, 2));
            const std::uint64_t newer = b.addBlock(filler(64, 3));
            b.addNode({kRootFolder, root, 0, kRootFolder});
            b.addNode({kItem, c.livePageNewer ? newer : older, 0, kRootFolder});
            Made made = make(b);
            test::PlacedPage stale = onlyLeaf(made);
            stale.ib = made.bytes.size();
            test::plantCopy(made.bytes, made.map, onlyLeaf(made), stale.ib);
            test::rewriteEntry(made.bytes, made.map, stale, 1,
                               NbtEntry{kItem, c.livePageNewer ? older : newer, 0, kRootFolder});

            const auto scan = scanBytes(*layout, made.bytes);
            EXPECT_EQ(scan->report.pages, 2u);
            const auto records = scan->index.nodes().recordsOf(kItem);
            ASSERT_EQ(records.size(), 1u);
            const NodeRecord& r = scan->index.nodes()[records[0]];
            ASSERT_NE(r.dataBlock, kNoBlock);
            EXPECT_EQ(scan->index.block(r.dataBlock).bid, newer);
            EXPECT_EQ(r.nidParent, kRootFolder);
            EXPECT_NE(scan->index.FindIdInRangeTrees(older), kNoBlock);
            // The older entry stays with the record, as a copy to try should the newer fail
            // (beside any other place the file's own block tree gives for either block).
            const auto others = scan->index.nodes().otherCopies(records[0]);
            EXPECT_TRUE(std::any_of(others.begin(), others.end(), [&](const NodeCopy& o) {
                return scan->index.block(o.dataBlock).bid == older;
            }));
        }
    }
}

// Blocks the pass cannot accept (their trailers lost) come back from the file's own block tree.
// The bound on those lookups is spent on such blocks only: however many sound blocks the entries
// name before them, the damaged ones are still looked up.
TEST(NormalScan, BlockTreeLookupsAreSpentOnDamagedBlocksOnly) {
    constexpr std::size_t kSound = 4, kDamaged = 2;
    struct Case {
        std::size_t maxLookups;
        std::size_t recovered;  // the first this many damaged blocks, in entry order
    };
    const Case cases[] = {{0, 0}, {1, 1}, {kDamaged, kDamaged}, {kMaxBlockTreeLookups, kDamaged}};
    for (const Layout* layout : kLayouts) {
        PstBuilder b(*layout, NDB_CRYPT_NONE);
        b.addNode({kRootFolder, b.addBlock(filler(64)), 0, kRootFolder});
        std::vector<std::uint64_t> items, damaged;
        for (std::size_t i = 0; i < kSound + kDamaged; ++i) {
            items.push_back(0x2024 + 0x20 * i);
            const std::uint64_t bid = b.addBlock(filler(64, static_cast<std::uint8_t>(i + 2)));
            b.addNode({items.back(), bid, 0, kRootFolder});
            if (i >= kSound)
                damaged.push_back(bid);
        }
        Made made = make(b);
        for (std::uint64_t bid : damaged) {
            const test::PlacedBlock& block = made.map.block(bid);
            const std::uint32_t trailer = layout->trailer.size;
            test::overwrite(made.bytes, block.ib + block.span - trailer,
                            filler(trailer, static_cast<std::uint8_t>(bid)));
        }
        test::TempDir dir;
        const auto path = dir.write("scan.pst", made.bytes);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(layoutName(layout->kind)) + ", at most " +
                         std::to_string(c.maxLookups) + " lookups");
            platform::SourceFile file;
            ASSERT_TRUE(file.open(path.string()));
            PstScanIndex index(*layout);
            ScanCollector collector(index, NodeTreeLeafPages(file, *layout));
            ScanPstFile(file, *layout, collector, platform::StopToken(), nullptr);
            index.settleBlocks();
            for (std::uint64_t bid : damaged)
                ASSERT_EQ(index.FindIdInRangeTrees(bid), kNoBlock) << "the pass accepted " << bid;
            collector.AddCopiesTheBlockTreeNames(file, c.maxLookups);
            collector.BuildScanNodeTree(nullptr);
            for (std::size_t i = 0; i < items.size(); ++i) {
                const std::size_t nthDamaged = i < kSound ? 0 : i - kSound + 1;
                const bool listed = nthDamaged == 0 || nthDamaged <= c.recovered;
                const auto records = index.nodes().recordsOf(items[i]);
                EXPECT_EQ(records.size(), listed ? 1u : 0u) << std::hex << items[i];
                if (!listed || records.empty())
                    continue;
                const BlockRef& block = index.block(index.nodes()[records[0]].dataBlock);
                EXPECT_EQ(block.ib, made.map.block(block.bid).ib) << std::hex << items[i];
            }
        }
    }
}

// Items moved from one folder to another: the file's own tree points to the leaf page written
// after the move, while the page from before it, found earlier in the file, still lists them with
// the old folder and the same blocks. The page the file's own tree reaches wins; without that
// tree, the newer page (the higher page id). The stale page's entries stay as other copies.
TEST(NormalScan, LeafPageLeftFromBeforeAMove) {
    constexpr std::uint32_t kInbox = 0x8022, kDeleted = 0x8042;
    const std::uint64_t items[] = {0x200024, 0x200044};
    struct Case {
        const char* what;
        bool staleNewer;  // the page left behind has the higher page id
        bool treeLost;    // the header names no node-tree root
        std::uint32_t parent;
    };
    const Case cases[] = {
        {"the page the tree reaches, and newer, wins over the stale page found first", false, false,
         kDeleted},
        {"the page the tree reaches wins over a stale page with a higher id", true, false,
         kDeleted},
        {"without the file's own tree, the newer page wins", false, true, kDeleted},
        {"without the file's own tree, a stale page with a higher id wins", true, true, kInbox},
    };
    for (const Layout* layout : kLayouts) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(layoutName(layout->kind)) + ": " + c.what);
            PstBuilder b(*layout, NDB_CRYPT_NONE);
            b.addNode({kRootFolder, b.addBlock(filler(64, 1)), 0, kRootFolder});
            b.addNode({kInbox, b.addBlock(filler(64, 2)), 0, kRootFolder});
            b.addNode({kDeleted, b.addBlock(filler(64, 3)), 0, kRootFolder});
            for (const std::uint64_t item : items)
                b.addNode(
                    {item, b.addBlock(filler(64, static_cast<std::uint8_t>(item))), 0, kDeleted});
            Made made = make(b);
            const test::LeafPageMove move =
                test::LeaveLeafPageFromBeforeMove(made.bytes, *layout, kDeleted, kInbox);
            ASSERT_EQ(move.moved, 2u);
            ASSERT_LT(move.staleIb, move.liveIb);
            if (c.staleNewer)
                test::SetPageBid(made.bytes, *layout, move.staleIb, move.liveBid + 0x4000);
            if (c.treeLost)
                test::zeroRange(made.bytes, layout->header.nbtRootIb, layout->idWidth);

            const auto scan = scanBytes(*layout, made.bytes);
            EXPECT_EQ(scan->report.pages, 2u);
            const NodeTree& t = scan->index.nodes();
            for (const std::uint64_t item : items) {
                const auto records = t.recordsOf(item);
                ASSERT_EQ(records.size(), 1u);
                const NodeRecord& r = t[records[0]];
                EXPECT_EQ(r.nidParent, c.parent) << std::hex << item;
                ASSERT_NE(r.pParent, kNoNode);
                EXPECT_EQ(t[r.pParent].nid, c.parent) << std::hex << item;
            }
        }
    }
}

enum class Heap { Plain, Permuted, Cyclic, Noise };

// 64 bytes starting with a heap-on-node header (a property context, or a table context) as the
// file stores it in the given encoding; Noise holds no header.
std::vector<std::uint8_t> storedHeap(Heap kind, bool tableContext, std::uint64_t bid) {
    std::vector<std::uint8_t> bytes(64, 0x33);
    if (kind != Heap::Noise) {
        std::fill_n(bytes.begin(), 14, 0);
        bytes[2] = 0xEC;  // bSig
        bytes[3] = tableContext ? 0x7C : 0xBC;
        bytes[4] = tableContext ? 0x40 : 0x20;  // hidUserRoot
        bytes[12] = 0xB5;                       // the BTH header: bType, cbKey
        bytes[13] = tableContext ? 0x04 : 0x02;
    }
    const CryptMethod method = kind == Heap::Permuted ? NDB_CRYPT_PERMUTE
                               : kind == Heap::Cyclic ? NDB_CRYPT_CYCLIC
                                                      : NDB_CRYPT_NONE;
    EncodePstBlock(bytes, method, bid);
    return bytes;
}

std::vector<Heap> repeat(Heap kind, int n) {
    return std::vector<Heap>(static_cast<std::size_t>(n), kind);
}

std::vector<Heap> operator+(std::vector<Heap> a, const std::vector<Heap>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(NormalScan, EncodingGuess) {
    using enum Heap;
    struct Case {
        const char* what;
        std::vector<Heap> blocks;  // of top-level nodes in this order
        CryptMethod guess;
    };
    const Case cases[] = {
        {"no recognisable heap", repeat(Noise, 3), NDB_CRYPT_NONE},
        {"permuted outnumbers plain", repeat(Plain, 2) + repeat(Permuted, 3), NDB_CRYPT_PERMUTE},
        {"cyclic outnumbers plain", repeat(Plain, 1) + repeat(Cyclic, 2) + repeat(Noise, 1),
         NDB_CRYPT_CYCLIC},
        {"a tie", repeat(Permuted, 2) + repeat(Cyclic, 2), NDB_CRYPT_NONE},
        {"only the first five matches count", repeat(Permuted, 5) + repeat(Cyclic, 6),
         NDB_CRYPT_PERMUTE},
        {"only the first five matches count, the other way round",
         repeat(Cyclic, 5) + repeat(Permuted, 6), NDB_CRYPT_CYCLIC},
    };
    for (const Layout* layout : kLayouts) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(layoutName(layout->kind)) + ": " + c.what);
            PstBuilder b(*layout, NDB_CRYPT_NONE);
            for (std::size_t i = 0; i < c.blocks.size(); ++i) {
                const std::uint64_t bid = 0x1004 + 4 * i;
                b.addRawBlock(bid, storedHeap(c.blocks[i], i % 2 == 1, bid));
                b.addNode({0x21 + 0x20 * i, bid, 0, 0});
            }
            const auto scan = scanBytes(*layout, make(b).bytes);
            ASSERT_EQ(scan->index.nodes().size(), c.blocks.size());
            EXPECT_EQ(scan->index.cryptMethod(), c.guess);
        }
    }
}

// A 4 KB file whose heaps are all compressed: a zlib stream shows no encoding, so the header's
// word stands; the blocks left uncompressed are still encoded as it says.
TEST(NormalScan, EncodingOfAFileOfCompressedHeapsComesFromItsHeader) {
    for (const CryptMethod method : {NDB_CRYPT_NONE, NDB_CRYPT_PERMUTE, NDB_CRYPT_CYCLIC}) {
        SCOPED_TRACE(static_cast<int>(method));
        PstBuilder b(Layout::unicode4k(), method);
        for (std::size_t i = 0; i < 3; ++i) {
            const std::uint64_t bid = 0x1004 + 4 * i;
            std::vector<std::uint8_t> stream(64, 0x5A);
            stream[0] = 0x78;
            stream[1] = 0x9C;
            b.addRawBlock(bid, stream);
            b.addNode({0x21 + 0x20 * i, bid, 0, 0});
        }
        const auto scan = scanBytes(Layout::unicode4k(), make(b).bytes);
        ASSERT_EQ(scan->index.nodes().size(), 3u);
        EXPECT_EQ(scan->index.cryptMethod(), method);
    }
}

// Blocks of fewer than 14 bytes cannot hold the bytes the cyclic test compares: they are not
// decoded, even where the file goes on with the cyclic-encoded rest of a header.
TEST(NormalScan, EncodingGuessReadsNoBlockPastItsEnd) {
    struct Case {
        std::vector<std::uint32_t> sizes;
        CryptMethod guess;
    };
    const Case cases[] = {
        {{5, 6, 7, 8, 9, 10, 11, 12, 13}, NDB_CRYPT_NONE},
        {{14}, NDB_CRYPT_CYCLIC},
    };
    for (const Layout* layout : kLayouts) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(layoutName(layout->kind)) + ", first size " +
                         std::to_string(c.sizes.front()));
            std::vector<std::uint8_t> bytes(0x4000);
            PstScanIndex index(*layout);
            for (std::size_t i = 0; i < c.sizes.size(); ++i) {
                const std::uint64_t bid = 0x1004 + 4 * i, ib = 0x1000 + 0x40 * i;
                const auto stored = storedHeap(Heap::Cyclic, false, bid);
                std::copy(stored.begin(), stored.end(),
                          bytes.begin() + static_cast<std::ptrdiff_t>(ib));
                index.fileBlock(bid, ib, c.sizes[i]);
                index.nodes().appendTopLevel(
                    {.nid = 0x21 + 0x20 * i, .dataBlock = index.FindIdInRangeTrees(bid)});
            }
            test::TempDir dir;
            platform::SourceFile file;
            ASSERT_TRUE(file.open(dir.write("guess.pst", bytes).string()));
            EXPECT_EQ(GuessCryptMethod(index, file), c.guess);
        }
    }
}

}  // namespace
}  // namespace velmarq::pst
