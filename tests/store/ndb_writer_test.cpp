// Files written by the block layer, read back by the project's own readers (the whole-file scan,
// a walk of the file's own B-trees and block access), checked by the structural validator, and
// what happens to them when writing fails.
#include "store/pst/ndb_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>

#include "platform/source_file.h"
#include "pst/index/scan_index.h"
#include "pst/index/tree_index.h"
#include "pst/ltp/subnode_block.h"
#include "pst/ndb/block_reader.h"
#include "pst/ndb/block_trailer.h"
#include "pst/ndb/header.h"
#include "pst/ndb/xblock.h"
#include "pst/scan/normal_scan.h"
#include "store/pst/output_file.h"
#include "store/pst/write_error.h"
#include "tests/support/failing_sink.h"
#include "tests/support/fixtures.h"
#include "tests/support/live_btree.h"
#include "tests/support/ndb_sample.h"
#include "tests/support/ndb_validator.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_bytes.h"

namespace velmarq::store {
namespace {

using test::FailingSink;

using pst::Layout;
namespace fs = std::filesystem;

// Builds small and large stores through NdbWriter and checks the result with readers that share no
// state with the writer. The parameterised tests go through written(), which writes a variant's
// file on first demand and keeps it in a static map, so they can run in whatever order and must
// not change what they get. The NdbWriter tests set up their own writer, over a real file or over
// a sink that fails, stores in memory or drops its input. The calls follow one order throughout:
// blocks first, then the nodes that name them, then finalize().
pst::NidCounters someCounters() {
    pst::NidCounters counters = pst::initialNidCounters();
    counters[0x02] = 0x462;
    // Equals 0x1FA04. Steps of 32 leave the low five bits alone, so the value still ends in 4, the
    // index of its slot, as 0x462 above ends in 2.
    counters[0x04] = 0x10004 + 2000 * 32;
    return counters;
}

// One row of the test matrix. The layout is held by pointer to one of the Layout singletons, which
// keeps the struct copyable for gtest.
struct Variant {
    const Layout* layout;
    pst::CryptMethod crypt;
    BlockCompression compression = BlockCompression::None;
};

// Serves both as gtest's name suffix and as the key of the written files, so two variants with the
// same name would share one file. It must stay unique and alphanumeric: the 4 KB permuted,
// compressed variant gives Unicode4kPermuteZlib.
std::string variantName(const ::testing::TestParamInfo<Variant>& info) {
    // Indexed by the crypt method's number, so the order here must follow the values 0, 1 and 2.
    static const char* const kCrypt[] = {"None", "Permute", "Cyclic"};
    const Layout& layout = *info.param.layout;
    return std::string(layout.isAnsi()        ? "Ansi"
                       : layout.isUnicode4k() ? "Unicode4k"
                                              : "Unicode") +
           kCrypt[info.param.crypt] +
           (info.param.compression == BlockCompression::Zlib ? "Zlib" : "");
}

// One file per variant, written once for all the checks.
class WrittenFile : public ::testing::TestWithParam<Variant> {
  protected:
    // gtest runs this once before the suite's first test and the teardown after its last. Deleting
    // the map there destroys the directories at a known point instead of during static
    // destruction.
    static void SetUpTestSuite() { files_ = new std::map<std::string, Written>(); }
    static void TearDownTestSuite() {
        delete files_;
        files_ = nullptr;
    }

    // The entry owns its directory because tests open path again long after the file was written,
    // beside using the copy in bytes.
    struct Written {
        test::TempDir dir;
        fs::path path;
        test::WrittenSample sample;
        std::vector<std::uint8_t> bytes;
    };

    // Returns the variant's file, writing it on the first call. The reference stays good while
    // other variants are added, since std::map does not move its elements.
    const Written& written() {
        const Variant v = GetParam();
        // The info object is made by hand with index 0, which is harmless as variantName reads
        // nothing but the parameter.
        const std::string key = variantName({v, 0});
        auto found = files_->find(key);
        if (found != files_->end())
            return found->second;
        // Creates the entry in place, so the directory is constructed inside the map and the path
        // made from it stays right.
        Written& w = (*files_)[key];
        w.path = w.dir.path() / "out.pst";
        auto writer = NdbWriter::create(w.path, *v.layout, v.crypt, v.compression);
        // The flag is false for one variant alone, ANSI without encoding: the other layouts pass
        // the first test, and the permuted ANSI variant passes the second with crypt 1.
        w.sample = test::writeSample(*writer, {2000, !v.layout->isAnsi() || v.crypt == 1});
        writer->finalize(someCounters());
        // Read back after finalize(), when the file stands under its final name; before that, this
        // path does not exist.
        w.bytes = test::readFile(w.path);
        return w;
    }

    static std::map<std::string, Written>* files_;
};
// Null outside the suite's lifetime: SetUpTestSuite fills it and TearDownTestSuite resets it.
std::map<std::string, WrittenFile::Written>* WrittenFile::files_ = nullptr;

TEST_P(WrittenFile, LandsUnderItsFinalNameAlone) {
    const Written& w = written();
    // Comparing the whole listing with a single path catches a missing file as well as a leftover
    // one.
    EXPECT_EQ(w.dir.entries(), std::vector<fs::path>{w.path}) << "no temporary file stays behind";
}

TEST_P(WrittenFile, TheValidatorFindsNothing) {
    const Written& w = written();
    const Layout& layout = *GetParam().layout;
    const test::NdbReport report = test::validateNdb(layout, w.bytes);
    EXPECT_TRUE(report.ok()) << report.describe();
    EXPECT_EQ(report.nodes, w.sample.nodes.size());
    // Floors, not exact counts: they show that the sample is big enough to give trees of many
    // pages. A 4 KB page holds far more entries than a 512-byte one, hence the lower floor.
    EXPECT_GE(report.pages, layout.isUnicode4k() ? 10u : 100u);
    // A 4 KB section holds 16 MB: the sample fills one.
    EXPECT_GE(report.sections, layout.isUnicode4k() ? 1u : 2u);
}

TEST_P(WrittenFile, HeaderSaysWhatTheWriterWasGiven) {
    const Written& w = written();
    auto fields = pst::parseHeaderFields(*GetParam().layout, w.bytes);
    ASSERT_TRUE(fields);
    EXPECT_EQ(fields->contents.roots.cryptMethod, GetParam().crypt);
    EXPECT_EQ(fields->contents.nidCounters, someCounters());
    EXPECT_TRUE(fields->contents.amapValid);
    // The end of file stated in the header has to match the real size to the byte, so a late write
    // that grows the file without updating the header fails here.
    EXPECT_EQ(fields->contents.fileEof, w.bytes.size());
}

TEST_P(WrittenFile, SharedBlocksCountEveryReference) {
    const Written& w = written();
    const test::LiveTrees live = test::readLiveTrees(*GetParam().layout, w.bytes);
    ASSERT_TRUE(live.complete);
    std::map<std::uint64_t, std::uint16_t> cRef;
    for (const auto& e : live.blocks)
        cRef[e.bid] = e.cRef;
    // The block tree's own entry counts as one reference, on top of those from nodes and other
    // blocks. An unknown id makes at() throw, which fails the test too.
    EXPECT_EQ(cRef.at(w.sample.sharedBid), w.sample.sharedRefs + 1);
    // One for the node plus one for the tree's entry.
    EXPECT_EQ(cRef.at(w.sample.subnodeBid), 2) << "named by one node";
    EXPECT_EQ(w.sample.subnodeBid & 2, 2u) << "internal blocks have bit 1 set";
}

// The whole-file scan finds every node and every block, and guesses the encoding; block access
// through its index reads every value back.
TEST_P(WrittenFile, NormalScanFindsEverythingAndBlockAccessReadsItBack) {
    const Written& w = written();
    pst::PstScanIndex index(*GetParam().layout);
    platform::StopToken stop;
    const auto report = pst::BuildScanIndex(w.path.string(), index, stop, nullptr);
    ASSERT_EQ(report.outcome, platform::ScanOutcome::Ok);
    EXPECT_EQ(index.cryptMethod(), GetParam().crypt);
    // The scan keeps the nodes that have data, and takes a node naming itself as its parent
    // for one without a parent.
    for (const pst::NbtEntry& node : w.sample.nodes) {
        // Such a node has no block to look up, and the scan does not keep it.
        if (node.bidData == 0)
            continue;
        const pst::NodeIndex found = index.nodes().findFirst(node.nid);
        ASSERT_NE(found, pst::kNoNode) << std::hex << node.nid;
        const pst::NodeRecord& record = index.nodes()[found];
        // A root-like node that names itself, say nid 0x122 with parent 0x122, is expected with
        // parent 0; other parents come back unchanged.
        EXPECT_EQ(record.nidParent, node.nidParent == node.nid ? 0 : node.nidParent);
        ASSERT_NE(record.dataBlock, pst::kNoBlock) << std::hex << node.nid;
        EXPECT_EQ(index.block(record.dataBlock).bid, node.bidData);
    }
    platform::SourceFile file;
    ASSERT_TRUE(file.open(w.path.string()));
    pst::BlockReader reader(file, index);
    for (const test::SampleValue& v : w.sample.values) {
        // Values not marked scannable are left to BlockTreeWalkReadsEveryValue, which has no such
        // exception.
        if (!v.scannable)
            continue;
        const pst::BlockData data = reader.readBlock(v.bid, true, true);
        EXPECT_FALSE(data.partial || data.damaged) << v.bid;
        // Compared inside EXPECT_TRUE so that a failure prints the id and size instead of a dump
        // of the bytes.
        EXPECT_TRUE(data.bytes == v.bytes) << "value " << v.bid << " of " << v.bytes.size();
    }
}

// A reader of the file's own block tree reads every value, those with small last leaves too.
TEST_P(WrittenFile, BlockTreeWalkReadsEveryValue) {
    const Written& w = written();
    const test::LiveTrees live = test::readLiveTrees(*GetParam().layout, w.bytes);
    ASSERT_TRUE(live.complete);
    EXPECT_EQ(live.nodes.size(), w.sample.nodes.size());
    pst::PstTreeIndex index(*GetParam().layout);
    // Set by hand, since this index is filled from the tree entries alone; in the scan test the
    // method is found by the scan itself.
    index.setCryptMethod(GetParam().crypt);
    // Reading needs the id, the offset and the stored size; the reference count is left out.
    for (const pst::BbtEntry& e : live.blocks)
        index.appendBlock(e.bid, e.ib, e.cb);
    platform::SourceFile file;
    ASSERT_TRUE(file.open(w.path.string()));
    pst::BlockReader reader(file, index);
    for (const test::SampleValue& v : w.sample.values) {
        const pst::BlockData data = reader.readBlock(v.bid, true, true);
        EXPECT_TRUE(data.bytes == v.bytes) << "value " << v.bid << " of " << v.bytes.size();
    }
}

// Zlib is paired with the 4 KB layout alone because create() refuses it for a layout whose trailer
// has no room for the inflated size.
INSTANTIATE_TEST_SUITE_P(
    LayoutsAndEncodings, WrittenFile,
    ::testing::Values(Variant{&Layout::unicode(), pst::NDB_CRYPT_NONE},
                      Variant{&Layout::unicode(), pst::NDB_CRYPT_PERMUTE},
                      Variant{&Layout::unicode(), pst::NDB_CRYPT_CYCLIC},
                      Variant{&Layout::ansi(), pst::NDB_CRYPT_NONE},
                      Variant{&Layout::ansi(), pst::NDB_CRYPT_PERMUTE},
                      Variant{&Layout::unicode4k(), pst::NDB_CRYPT_NONE},
                      Variant{&Layout::unicode4k(), pst::NDB_CRYPT_PERMUTE, BlockCompression::Zlib},
                      Variant{&Layout::unicode4k(), pst::NDB_CRYPT_CYCLIC, BlockCompression::Zlib}),
    variantName);

TEST(NdbWriter, AnEmptyFileIsComplete) {
    test::TempDir dir;
    const fs::path path = dir.path() / "empty.pst";
    // The temporary writer is destroyed at the end of this statement. Its destructor removes
    // unfinished output, but a finalized file stays.
    NdbWriter::create(path, Layout::unicode(), pst::NDB_CRYPT_PERMUTE)->finalize();
    const auto bytes = test::readFile(path);
    // Ends exactly where a second section would begin: even an empty store takes one whole
    // section.
    EXPECT_EQ(bytes.size(), sectionStart(1));
    const test::NdbReport report = test::validateNdb(Layout::unicode(), bytes);
    EXPECT_TRUE(report.ok()) << report.describe();
    EXPECT_EQ(report.pages, 2u) << "an empty leaf as each root";
}

// A small store: a few blocks, a data tree, nodes.
void writeSmall(NdbWriter& writer) {
    std::vector<std::uint64_t> bids;
    // Sizes run from 100 to 19,600 bytes. Up to i = 16 (8,100) a value fits one Unicode block of
    // 8,176 bytes; from i = 17 (8,600) on it has to be split. The seed is fixed, so repeated calls
    // write the same data.
    for (std::uint32_t i = 0; i < 40; ++i)
        bids.push_back(writer.addValue(test::noise(100 + 500 * i, i)));
    const std::uint64_t tree = writer.addValue(test::noise(100000, 99));
    // Steps of 32 keep the low five bits at 1 and change the rest, giving distinct ids from 0x21
    // to 0x501, well below the 0x2000 used next. The blocks must exist by now, as addNode refuses
    // an id that was not written.
    for (std::uint32_t i = 0; i < 40; ++i)
        writer.addNode({0x21 + 32u * i, bids[i], 0, 0});
    writer.addNode({0x2000, tree, 0, 0});
}

// Each write, the flush and the rename fail in turn: never a file at the final name, never a
// temporary file left, always a PstWriteError, and the writer refuses to go on.
TEST(NdbWriter, AnyFailureLeavesNoFileAndIsReported) {
    // Counted in a run without a failure, then used as the range of calls to fail. This works
    // because writeSmall makes the same calls on each run.
    std::size_t writes = 0;
    {
        test::TempDir dir;
        // A call number of 0 matches no call, as the cases below count from 1, so the sink merely
        // counts here.
        auto sink = std::make_unique<FailingSink>(
            std::make_unique<TemporaryOutputFile>(dir.path() / "x.pst"), FailingSink::At::Write, 0);
        // The writer takes ownership of the sink. This plain pointer is good only while the writer
        // lives, which is why the count is read inside the block.
        FailingSink* counting = sink.get();
        NdbWriter writer(std::move(sink), Layout::unicode(), pst::NDB_CRYPT_PERMUTE);
        writeSmall(writer);
        writer.finalize();
        writes = counting->calls[0];
        ASSERT_TRUE(fs::exists(dir.path() / "x.pst"));
    }
    // Guards the loop below: with few writes it would pass while testing next to nothing.
    ASSERT_GT(writes, 50u);
    struct Case {
        FailingSink::At at;
        std::size_t nth;
    };
    std::vector<Case> cases = {{FailingSink::At::Sync, 1}, {FailingSink::At::Commit, 1}};
    for (std::size_t n = 1; n <= writes; ++n)
        cases.push_back({FailingSink::At::Write, n});
    for (const Case& c : cases) {
        SCOPED_TRACE("call " + std::to_string(c.nth) + " of kind " + std::to_string(int(c.at)));
        // Declared before the writer, so it is destroyed after it and the directory outlasts the
        // open output.
        test::TempDir dir;
        const fs::path path = dir.path() / "x.pst";
        auto sink =
            std::make_unique<FailingSink>(std::make_unique<TemporaryOutputFile>(path), c.at, c.nth);
        FailingSink* failing = sink.get();
        NdbWriter writer(std::move(sink), Layout::unicode(), pst::NDB_CRYPT_PERMUTE);
        bool thrown = false;
        try {
            writeSmall(writer);
            writer.finalize();
        } catch (const PstWriteError& e) {
            thrown = true;
            // The sink's own error number has to come through unchanged, and the reason has to be
            // Output rather than SizeLimit.
            EXPECT_EQ(e.errorNumber(), EIO);
            EXPECT_EQ(e.reason(), PstWriteError::Reason::Output);
        }
        EXPECT_TRUE(thrown);
        EXPECT_FALSE(writer.finalized());
        // Checked while the writer is still alive: the failing call itself cleans up, once, and
        // does not leave it to the destructor.
        EXPECT_EQ(failing->discards, 1u);
        EXPECT_TRUE(dir.entries().empty()) << "neither the file nor its temporary";
        // The sink would take further writes, since just the nth call fails. The refusal therefore
        // has to come from the writer remembering its failure.
        EXPECT_THROW(writer.addDataBlock(test::noise(10, 1)), PstWriteError);
        EXPECT_THROW(writer.finalize(), PstWriteError);
    }
}

TEST(NdbWriter, AnExistingFileIsNeverReplaced) {
    test::TempDir dir;
    const fs::path path = dir.path() / "taken.pst";
    const std::vector<std::uint8_t> theirs = {'k', 'e', 'e', 'p'};
    test::writeFile(path, theirs);
    try {
        // Refused at creation, before any block is spent on a file that could not be published.
        NdbWriter::create(path, Layout::unicode(), pst::NDB_CRYPT_PERMUTE);
        ADD_FAILURE() << "created over an existing file";
    } catch (const PstWriteError& e) {
        EXPECT_EQ(e.errorNumber(), EEXIST);
    }
    EXPECT_EQ(test::readFile(path), theirs);
    EXPECT_EQ(dir.entries().size(), 1u);

    // A file that appears under the name while the writer works is kept, and the writer fails.
    const fs::path later = dir.path() / "later.pst";
    auto writer = NdbWriter::create(later, Layout::unicode(), pst::NDB_CRYPT_PERMUTE);
    writeSmall(*writer);
    // Placed after create() has passed its check, so only the final step can notice it.
    test::writeFile(later, theirs);
    EXPECT_THROW(writer->finalize(), PstWriteError);
    EXPECT_EQ(test::readFile(later), theirs);
    // The two are taken.pst and later.pst. The writer still exists here, so its temporary file was
    // removed by the failed finalize().
    EXPECT_EQ(dir.entries().size(), 2u) << "no temporary file left";
}

TEST(NdbWriter, AbortAndDestructionRemoveThePartialFile) {
    test::TempDir dir;
    {
        auto writer = NdbWriter::create(dir.path() / "a.pst", Layout::unicode(), 1);
        writeSmall(*writer);
        EXPECT_EQ(dir.entries().size(), 1u) << "the temporary file";
        writer->abort();
        EXPECT_TRUE(dir.entries().empty());
        // An aborted writer answers like a failed one, with PstWriteError.
        EXPECT_THROW(writer->addValue(test::noise(10, 1)), PstWriteError);
    }
    {
        // Neither finalized nor aborted: leaving the block makes the destructor do the cleaning
        // up.
        auto writer = NdbWriter::create(dir.path() / "b.pst", Layout::unicode(), 1);
        writeSmall(*writer);
    }
    EXPECT_TRUE(dir.entries().empty());
}

TEST(NdbWriter, MistakesOfTheCallerAreRefusedBeforeAnythingIsWritten) {
    test::TempDir dir;
    const fs::path path = dir.path() / "m.pst";
    auto writer = NdbWriter::create(path, Layout::unicode(), pst::NDB_CRYPT_PERMUTE);
    const std::uint64_t bid = writer->addDataBlock(test::noise(100, 1));
    // One byte over the 8,176 that a Unicode block holds. Caller mistakes raise invalid_argument
    // and leave the writer usable, unlike PstWriteError, which ends it.
    EXPECT_THROW(writer->addDataBlock(test::noise(8177, 2)), std::invalid_argument);
    EXPECT_THROW(writer->addNode({0x21, bid + 4, 0, 0}), std::invalid_argument) << "not written";
    // Differs from a written id in bit 0 alone and is still refused.
    EXPECT_THROW(writer->addNode({0x21, bid | 1, 0, 0}), std::invalid_argument);
    EXPECT_THROW(writer->addNode({0, bid, 0, 0}), std::invalid_argument);
    // The first id is good and the second was not written, so a single bad id is enough to refuse
    // the block.
    const std::uint64_t ids[] = {bid, 0x1000};
    EXPECT_THROW(writer->addInternalBlock(test::noise(16, 3), ids), std::invalid_argument);
    // The writer goes on as if nothing had happened.
    writer->addNode({0x21, bid, 0, 0});
    writer->finalize();
    const auto bytes = test::readFile(path);
    const test::NdbReport report = test::validateNdb(Layout::unicode(), bytes);
    EXPECT_TRUE(report.ok()) << report.describe();
    // One block shows that the refused ones above left nothing in the file.
    EXPECT_EQ(report.blocks, 1u);

    // Two nodes of one id cannot make a node tree: the file is not made.
    const fs::path twice = dir.path() / "twice.pst";
    auto second = NdbWriter::create(twice, Layout::unicode(), pst::NDB_CRYPT_PERMUTE);
    const std::uint64_t b = second->addDataBlock(test::noise(100, 1));
    second->addNode({0x21, b, 0, 0});
    // Accepted here without complaint; the duplicate comes to light in finalize(), when the node
    // tree is built.
    second->addNode({0x21, b, 0, 0});
    EXPECT_THROW(second->finalize(), std::invalid_argument);
    EXPECT_FALSE(fs::exists(twice));
    EXPECT_EQ(dir.entries().size(), 1u);
    EXPECT_THROW(
        NdbWriter::create(dir.path() / "zlib.pst", Layout::unicode(), 1, BlockCompression::Zlib),
        std::invalid_argument)
        << "only the 4 KB trailer keeps the inflated size";
    // Still m.pst alone: the refused combination did not even leave a temporary file.
    EXPECT_EQ(dir.entries().size(), 1u);
}

// cRef has 16 bits: a block named once too often is refused, and the file stays sound.
TEST(NdbWriter, ReferenceCountsStopAtTheirLimit) {
    auto sink = std::make_unique<MemorySink>();
    MemorySink* memory = sink.get();
    NdbWriter writer(std::move(sink), Layout::unicode(), pst::NDB_CRYPT_PERMUTE);
    const std::uint64_t bid = writer.addDataBlock(test::noise(100, 1));
    // 65,534 nodes plus the tree's entry make 65,535, the largest 16-bit count. The next reference
    // would wrap it to 0.
    const std::uint32_t room = 0xFFFF - 1;  // the block tree's own entry is one
    for (std::uint32_t i = 0; i < room; ++i)
        writer.addNode({0x21 + 32u * i, bid, 0, 0});
    EXPECT_THROW(writer.addNode({0x21 + 32u * room, bid, 0, 0}), std::invalid_argument);
    // Names the full block twice. With no room left, even the first of the two references is too
    // many.
    const std::uint64_t twice[] = {bid, bid};
    EXPECT_THROW(writer.addInternalBlock(test::noise(16, 2), twice), std::invalid_argument);
    writer.finalize();
    const test::NdbReport report = test::validateNdb(Layout::unicode(), memory->bytes());
    EXPECT_TRUE(report.ok()) << report.describe();
    // The refused node must not have entered the tree.
    EXPECT_EQ(report.nodes, room);
}

// Drops what it is given: for files too large to keep.
class NullSink : public OutputSink {
  public:
    void writeAt(std::uint64_t, std::span<const std::uint8_t>) override {}
    void sync() override {}
    void commit() override {}
    // Records the call so the test can see that the writer gave up its output; there is nothing to
    // remove.
    void discard() noexcept override { discarded = true; }
    bool discarded = false;
};

// An ANSI file stops short of the first free page map (about 2 GB) with a reported failure.
TEST(NdbWriter, AnAnsiFileStopsAtItsLimit) {
    auto sink = std::make_unique<NullSink>();
    NullSink* null = sink.get();
    NdbWriter writer(std::move(sink), Layout::ansi(), pst::NDB_CRYPT_NONE);
    // A full block reaches the limit in the fewest calls. The same bytes serve each time, as
    // nothing reads them back.
    const auto block = test::noise(Layout::ansi().maxBlockData, 1);
    std::optional<PstWriteError::Reason> reason;
    try {
        // Ends by exception alone; a writer without a limit would loop here forever.
        for (;;)
            writer.addDataBlock(block);
    } catch (const PstWriteError& e) {
        reason = e.reason();
        EXPECT_NE(std::string(e.what()).find("2 GB"), std::string::npos) << e.what();
    }
    EXPECT_EQ(reason, PstWriteError::Reason::SizeLimit);
    EXPECT_TRUE(null->discarded);
    // Together the two bounds say that the writer stops at or before the first free page map's
    // section, but less than one section short of it, so it neither overruns nor gives up early.
    EXPECT_LE(writer.bytesPlaced(), sectionStart(kFirstFPMapSection));
    EXPECT_GT(writer.bytesPlaced(), sectionStart(kFirstFPMapSection) - kSectionSize);
}

}  // namespace
}  // namespace velmarq::store

namespace velmarq::store {
namespace {

// In the 4 KB layout a block that shrinks is stored as a zlib stream: the trailer's cb and the
// block tree's cb are the stored size, cbInflated the plain size, the CRC covers the stored bytes
// (the validator checks it); one that does not shrink is stored as it is. Both read back.
TEST(NdbWriter, CompressedBlocksKeepBothSizes) {
    // shrinks says whether zlib makes the plain bytes smaller, and so which stored size to expect.
    struct Case {
        const char* name;
        std::vector<std::uint8_t> plain;
        bool shrinks;
    };
    const std::string text(8000, 'a');
    const std::vector<Case> cases = {
        {"text", {text.begin(), text.end()}, true},
        {"heap", test::heapLike(4000, 3), false},  // noise after its header
        {"noise", test::noise(5000, 4), false},
        {"zlib-like noise",
         [] {
             auto b = test::noise(3000, 5);
             // 0x78 0x9C is a common zlib stream header. Plain data that starts with it must not
             // be mistaken for a compressed block and inflated on reading.
             b[0] = 0x78;
             b[1] = 0x9C;
             return b;
         }(),
         false},
    };
    // Both methods are needed because encoding changes the stored bytes: without it the zlib-like
    // block would start with 0x78 on disk too, with it the bytes differ.
    for (pst::CryptMethod crypt : {pst::NDB_CRYPT_NONE, pst::NDB_CRYPT_PERMUTE}) {
        test::TempDir dir;
        const fs::path path = dir.path() / "z.pst";
        auto writer = NdbWriter::create(path, Layout::unicode4k(), crypt, BlockCompression::Zlib);
        std::vector<std::uint64_t> bids;
        for (const Case& c : cases)
            bids.push_back(writer->addDataBlock(c.plain));
        for (std::size_t i = 0; i < bids.size(); ++i)
            writer->addNode({0x21 + 32u * i, bids[i], 0, 0});
        writer->finalize();
        const auto bytes = test::readFile(path);
        const Layout& layout = Layout::unicode4k();
        const test::NdbReport report = test::validateNdb(layout, bytes);
        EXPECT_TRUE(report.ok()) << report.describe();
        const test::LiveTrees live = test::readLiveTrees(layout, bytes);
        ASSERT_TRUE(live.complete);
        pst::PstTreeIndex index(layout);
        index.setCryptMethod(crypt);
        for (const auto& e : live.blocks)
            index.appendBlock(e.bid, e.ib, e.cb);
        platform::SourceFile file;
        ASSERT_TRUE(file.open(path.string()));
        pst::BlockReader reader(file, index);
        for (std::size_t i = 0; i < cases.size(); ++i) {
            SCOPED_TRACE(cases[i].name);
            // Looked up by id, so the test does not depend on the order of the tree's entries.
            const auto entry = std::find_if(live.blocks.begin(), live.blocks.end(),
                                            [&](const auto& e) { return e.bid == bids[i]; });
            ASSERT_NE(entry, live.blocks.end());
            // For this case the stored size is left open, and just the inflated size and the bytes
            // read back are checked.
            const bool zlibLike = cases[i].plain[0] == 0x78 && crypt == pst::NDB_CRYPT_NONE;
            if (cases[i].shrinks) {
                EXPECT_LT(entry->cb, cases[i].plain.size());
            } else if (!zlibLike) {
                EXPECT_EQ(entry->cb, cases[i].plain.size());
            }
            // The trailer fills the last bytes of the block's span, after the padding. The span
            // must come from the stored size: for the text case the plain 8,000 bytes would point
            // far beyond the real trailer.
            const std::uint64_t trailerAt =
                entry->ib + layout.blockSpan(entry->cb) - layout.trailer.size;
            const auto trailer = pst::parseBlockTrailer(
                layout, std::span(bytes).subspan(trailerAt, layout.trailer.size));
            ASSERT_TRUE(trailer);
            EXPECT_EQ(trailer->cb, entry->cb);
            // Holds for blocks stored as they are too, where both sizes are the same.
            EXPECT_EQ(trailer->cbInflated, cases[i].plain.size());
            const pst::BlockData data = reader.readBlock(bids[i], true, true);
            EXPECT_FALSE(data.partial || data.damaged);
            EXPECT_TRUE(data.bytes == cases[i].plain);
        }
    }
}

// Whole-file scans take blocks of at most 8,180 stored bytes in every layout: full XBLOCKs,
// SLBLOCKs and SIBLOCKs of the writer stay within its block limit, which in the 4 KB layout is
// the Unicode one, though its trailer could state more.
TEST(NdbWriter, InternalBlocksAtCapacityFitTheBlockLimit) {
    for (const Layout* layout : {&Layout::ansi(), &Layout::unicode(), &Layout::unicode4k()}) {
        SCOPED_TRACE(pst::layoutName(layout->kind));
        NdbWriter writer(std::make_unique<MemorySink>(), *layout, pst::NDB_CRYPT_NONE);
        EXPECT_LE(writer.blockLimit(), 8180u);
        // The ids are placeholders: the encoders are called directly, and just the size of a full
        // block matters.
        const std::vector<std::uint64_t> ids(writer.xblockCapacity(), 4);
        EXPECT_LE(pst::encodeXBlock(*layout, 1, 0, ids).size(), writer.blockLimit());
        const std::vector<pst::SlEntry> sl(writer.slBlockCapacity(), pst::SlEntry{1, 4, 8});
        EXPECT_LE(pst::encodeSlBlock(*layout, sl).size(), writer.blockLimit());
        const std::vector<pst::SiEntry> si(writer.siBlockCapacity(), pst::SiEntry{1, 6});
        EXPECT_LE(pst::encodeSiBlock(*layout, si).size(), writer.blockLimit());
        // One byte over the limit with an empty id list, so size is the sole ground for refusal.
        EXPECT_THROW(writer.addInternalBlock(test::noise(writer.blockLimit() + 1, 3), {}),
                     std::invalid_argument);
        if (layout->isUnicode4k()) {
            // A second writer gives the Unicode limits to compare with, so the test follows them
            // if they change.
            NdbWriter unicode(std::make_unique<MemorySink>(), Layout::unicode(),
                              pst::NDB_CRYPT_NONE);
            EXPECT_EQ(writer.blockLimit(), unicode.blockLimit());
            EXPECT_EQ(writer.xblockCapacity(), unicode.xblockCapacity());
            EXPECT_EQ(writer.slBlockCapacity(), unicode.slBlockCapacity());
        }
    }
}

}  // namespace
}  // namespace velmarq::store
