#include "pst/ndb/block_reader.h"

#include <algorithm>
#include <unordered_set>

#include "pst/core/checked_math.h"
#include "pst/core/endian.h"
#include "pst/ndb/crypt.h"
#include "pst/ndb/inflate.h"
#include "pst/ndb/xblock.h"

namespace velmarq::pst {

// State of one top-level read: the ids already expanded or gathered, so a tree that lists a block
// twice, or lists itself or an ancestor, ends instead of looping; and the bytes gathered so far.
struct BlockReader::TreeWalk {
    std::unordered_set<std::uint64_t> seen;
    std::uint64_t total = 0;
};

namespace {

constexpr std::uint8_t kHeapSig = 0xEC;
constexpr std::uint8_t kPropertyContextSig = 0xBC;
constexpr std::uint8_t kTableContextSig = 0x7C;
constexpr std::uint16_t kHeapHeaderSize = 12;

bool isDataTreeHeader(std::span<const std::uint8_t> b) {
    if (b.size() < kXBlockHeaderSize || b[0] != kXBlockBtype)
        return false;
    const auto level = static_cast<std::int8_t>(b[1]);
    return level >= 1 && level <= BlockReader::kMaxTreeLevel;
}

}  // namespace

bool looksLikePlainHeap(std::span<const std::uint8_t> b) {
    if (b.size() < 8 || b[2] != kHeapSig)
        return false;
    if (b[3] != kPropertyContextSig && b[3] != kTableContextSig)
        return false;
    const auto ibHnpm = loadLe<std::uint16_t>(b.data());
    const auto hidUserRoot = loadLe<std::uint32_t>(b.data() + 4);
    const bool isHid = (hidUserRoot & 0x1F) == 0 && ((hidUserRoot >> 5) & 0x7FF) >= 1;
    return ibHnpm >= kHeapHeaderSize && ibHnpm < b.size() && isHid;
}

std::optional<PstHeader> ReadFileHeader(platform::SourceFile& file, const Layout& layout) {
    std::vector<std::uint8_t> bytes(kHeaderReadSize);
    file.readAt(0, bytes);
    auto header = parseHeader(layout, bytes);
    return header ? std::optional(*header) : std::nullopt;
}

std::vector<std::uint8_t> ReadPstBlock64(platform::SourceFile& file, std::uint64_t ib,
                                         std::uint32_t size) {
    std::vector<std::uint8_t> out(size);
    file.readAt(ib, out);
    return out;
}

std::vector<std::uint8_t> ReadPstBlock32(platform::SourceFile& file, std::uint32_t ib,
                                         std::uint32_t size) {
    return ReadPstBlock64(file, ib, size);
}

bool BlockReader::readInto(std::uint64_t ib, std::span<std::uint8_t> out) {
    const bool damaged = ahead_.readAt(ib, out).unreadable != 0;
    if (damaged)
        ++counters_.unreadableBlocks;
    return damaged;
}

std::vector<std::uint8_t> BlockReader::readRaw(std::uint64_t ib, std::uint32_t cb, bool& damaged) {
    std::vector<std::uint8_t> bytes(cb);
    damaged = readInto(ib, bytes);
    return bytes;
}

BlockData BlockReader::ReadScannedBlock(std::uint64_t ib, std::uint32_t cb, bool decode,
                                        bool expand, std::uint64_t bid) {
    TreeWalk walk;
    walk.seen.insert(blockKey(bid));
    BlockData data = readOne(ib, cb, decode, expand ? kMaxTreeLevel : 0, bid, walk);
    if (data.partial)
        ++counters_.partialTrees;
    return data;
}

std::size_t BlockReader::appendDecodedLeaf(std::uint64_t ib, std::uint32_t cb, std::uint64_t bid,
                                           std::vector<std::uint8_t>& out, bool& damaged) {
    damaged = false;
    if (cb == 0 || !rangeFits(ib, cb, file_.size()))
        return 0;
    const std::size_t at = out.size();
    out.resize(at + cb);
    const std::span<std::uint8_t> read = std::span(out).subspan(at, cb);
    damaged = readInto(ib, read);
    if (!index_.layout().isAnsi() && startsWithZlibHeader(read)) {
        // Inflated, the block takes more room than it was read into.
        BlockData data{.bytes = std::vector<std::uint8_t>(read.begin(), read.end()),
                       .damaged = damaged};
        out.resize(at);
        decodeInPlace(data, bid);
        damaged = data.damaged;
        out.insert(out.end(), data.bytes.begin(), data.bytes.end());
        return data.size();
    }
    undoEncoding(read, bid);
    return cb;
}

BlockData BlockReader::readBlock(std::uint64_t bid, bool decode, bool expand) {
    const BlockHandle h = index_.findBlock(bid);
    if (h == kNoBlock)
        return {};
    const BlockRef& ref = index_.block(h);
    return ReadScannedBlock(ref.ib, ref.cb, decode, expand, ref.bid);
}

BlockData BlockReader::readOne(std::uint64_t ib, std::uint32_t cb, bool decode, int depthBudget,
                               std::uint64_t bid, TreeWalk& walk) {
    BlockData out;
    // A block that ends exactly at the end of the file is still whole.
    if (cb == 0 || !rangeFits(ib, cb, file_.size()))
        return out;
    out.bytes = readRaw(ib, cb, out.damaged);

    if (depthBudget > 0 && isDataTreeHeader(out.bytes)) {
        // Children get the smaller of what is left and what this block's level allows, less one:
        // the budget strictly decreases, so no arrangement of levels can recurse without end.
        const int level = static_cast<std::int8_t>(out.bytes[1]);
        const int childBudget = std::min(depthBudget, level) - 1;
        const auto header = std::move(out.bytes);
        out.bytes.clear();
        expandTree(header, ib, decode, childBudget, walk, out);
        return out;
    }
    if (decode)
        decodeInPlace(out, bid);
    return out;
}

void BlockReader::expandTree(const std::vector<std::uint8_t>& header, std::uint64_t ib, bool decode,
                             int childBudget, TreeWalk& walk, BlockData& out) {
    auto tree = parseXBlock(index_.layout(), header, ib);
    if (!tree) {
        out.partial = true;
        return;
    }
    out.partial = tree->childrenCut;  // cEnt promised more children than the block holds
    for (const std::uint64_t child : tree->children) {
        const BlockHandle h = child == 0 ? kNoBlock : index_.findBlock(child);
        if (h == kNoBlock || !walk.seen.insert(blockKey(child)).second) {
            out.partial = true;  // a missing child, or one listed before: keep the prefix
            return;
        }
        const BlockRef& ref = index_.block(h);
        BlockData part = readOne(ref.ib, ref.cb, decode, childBudget, ref.bid, walk);
        if (part.empty()) {
            out.partial = true;
            return;
        }
        if (walk.total + part.size() > kMaxTreeBytes) {
            out.partial = true;
            return;
        }
        walk.total += part.size();
        out.partial |= part.partial;
        out.damaged |= part.damaged;
        out.bytes.insert(out.bytes.end(), part.bytes.begin(), part.bytes.end());
    }
}

BlockData BlockReader::ReadInternalBlock(std::uint64_t ib, std::uint32_t cb) {
    BlockData out;
    if (cb == 0 || !rangeFits(ib, cb, file_.size()))
        return out;
    out.bytes = readRaw(ib, cb, out.damaged);
    inflateInPlace(out);
    return out;
}

void BlockReader::inflateInPlace(BlockData& data) {
    const Layout& layout = index_.layout();
    if (!layout.isAnsi() && startsWithZlibHeader(data.bytes)) {
        InflateResult inflated = InflateBuffer(data.bytes, layout.maxReadableBlock());
        // Compression is real in 4 KB-page files: keep what inflated and say the block is hurt.
        // Elsewhere 78 9C is as likely the start of ordinary encoded bytes: read it as such.
        const bool partly = !inflated.complete && layout.isUnicode4k();
        if (partly) {
            ++counters_.inflateFailures;
            data.damaged = true;
        }
        if (inflated.complete || (partly && !inflated.bytes.empty()))
            data.bytes = std::move(inflated.bytes);
    }
}

void BlockReader::decodeInPlace(BlockData& data, std::uint64_t bid) {
    inflateInPlace(data);
    // A compressed block holds its encoded bytes: the encoding is undone once it is inflated.
    undoEncoding(data.bytes, bid);
}

void BlockReader::undoEncoding(std::span<std::uint8_t> bytes, std::uint64_t bid) const {
    if (index_.cryptMethod() != NDB_CRYPT_NONE && !looksLikePlainHeap(bytes))
        DecodePstBlock(bytes, index_.cryptMethod(), bid);
}

BlockHandle BlockReader::FirstLeafBlock(BlockHandle entry) {
    std::unordered_set<BlockHandle> visited;
    const unsigned width = index_.layout().idWidth;
    while (entry != kNoBlock && visited.insert(entry).second) {
        const BlockRef& ref = index_.block(entry);
        if (ref.cb < 16 || !rangeFits(ref.ib, ref.cb, file_.size()))
            return entry;
        bool damaged = false;
        const auto bytes = readRaw(ref.ib, ref.cb, damaged);
        if (bytes.size() < kXBlockHeaderSize + width || bytes[0] != kXBlockBtype || bytes[1] != 1)
            return entry;
        const std::uint64_t first = width == 4 ? loadLe<std::uint32_t>(bytes.data() + 8)
                                               : loadLe<std::uint64_t>(bytes.data() + 8);
        const BlockHandle next = first == 0 ? kNoBlock : index_.findBlock(first);
        if (next == kNoBlock)
            return entry;
        entry = next;
    }
    return entry;
}

}  // namespace velmarq::pst
