#include "store/pst/ndb_writer.h"

#include <algorithm>
#include <array>
#include <limits>
#include <stdexcept>
#include <string>
#include <tuple>

#include <zlib.h>

#include "pst/ltp/subnode_block.h"
#include "pst/ndb/block_trailer.h"
#include "pst/ndb/crypt.h"
#include "pst/ndb/inflate.h"
#include "pst/ndb/xblock.h"
#include "store/pst/btree_layout.h"
#include "store/pst/buffered_sink.h"
#include "store/pst/output_file.h"
#include "store/pst/write_error.h"

namespace velmarq::store {

namespace {

constexpr std::uint64_t kFirstBid = WrittenBlocks::kFirstBid;
constexpr std::uint64_t kBidStep = WrittenBlocks::kBidStep;
constexpr std::uint64_t kInternalBit = WrittenBlocks::kInternalBit;
constexpr std::uint16_t kTreeEntryReference = 1;  // the block tree's own entry counts as one

// The pages of both trees take their ids from bidNextP and their places from the file's space.
class PageSink : public BTreePageTarget {
  public:
    PageSink(FileSpace& space, OutputSink& sink, std::uint64_t& nextPageBid, std::uint64_t idLimit)
        : space_(space), sink_(sink), nextPageBid_(nextPageBid), idLimit_(idLimit) {}

    PageRef placePage() override {
        if (nextPageBid_ > idLimit_)
            throw PstWriteError("page ids exhausted");
        return {nextPageBid_++, space_.placePage()};
    }
    void writePage(const LaidOutPage& page) override { sink_.writeAt(page.at.ib, page.bytes); }

  private:
    FileSpace& space_;
    OutputSink& sink_;
    std::uint64_t& nextPageBid_;
    std::uint64_t idLimit_;
};

std::uint64_t idLimit(const pst::Layout& layout) {
    return layout.idWidth == 4 ? std::numeric_limits<std::uint32_t>::max()
                               : std::numeric_limits<std::uint64_t>::max() - kBidStep;
}

// A zlib stream at the default level (78 9C, as Outlook's compressed blocks begin), or false when
// zlib fails.
bool deflateInto(std::span<const std::uint8_t> plain, std::vector<std::uint8_t>& out) {
    uLongf size = compressBound(static_cast<uLong>(plain.size()));
    out.resize(size);
    if (compress2(out.data(), &size, plain.data(), static_cast<uLong>(plain.size()),
                  Z_DEFAULT_COMPRESSION) != Z_OK)
        return false;
    out.resize(size);
    return true;
}

}  // namespace

std::unique_ptr<NdbWriter> NdbWriter::create(const std::filesystem::path& finalPath,
                                             const pst::Layout& layout,
                                             pst::CryptMethod cryptMethod,
                                             BlockCompression compression) {
    // Arguments are checked before a file is made.
    if (compression == BlockCompression::Zlib && !layout.isUnicode4k())
        throw std::invalid_argument("compressed blocks need the Unicode 4 KB layout");
    auto file = std::make_unique<TemporaryOutputFile>(finalPath);
    file->writeFrontDirectly();
    return std::make_unique<NdbWriter>(std::make_unique<BufferedSink>(std::move(file)), layout,
                                       cryptMethod, compression, BlockEncoding::Background);
}

NdbWriter::NdbWriter(std::unique_ptr<OutputSink> sink, const pst::Layout& layout,
                     pst::CryptMethod cryptMethod, BlockCompression compression,
                     BlockEncoding encoding)
    : sink_(std::make_unique<BlockStream>(std::move(sink), layout, encoding)),
      layout_(layout),
      limits_(layout.isUnicode4k() ? pst::Layout::unicode() : layout),
      cryptMethod_(cryptMethod),
      compression_(compression),
      space_(layout, *sink_, AllocationMaps::Written),
      nextBid_(kFirstBid) {
    if (cryptMethod > pst::NDB_CRYPT_CYCLIC)
        throw std::invalid_argument("bCryptMethod is 0, 1 or 2");
    if (compression == BlockCompression::Zlib && !layout.isUnicode4k())
        throw std::invalid_argument("compressed blocks need the Unicode 4 KB layout");
}

NdbWriter::~NdbWriter() {
    if (state_ != State::Finalized)
        abort();
}

void NdbWriter::requireOpen() const {
    if (state_ == State::Failed)
        throw PstWriteError("the PST writer failed earlier; its file is gone");
    if (state_ == State::Finalized)
        throw std::logic_error("the PST file is finalized already");
}

void NdbWriter::fail() noexcept {
    state_ = State::Failed;
    sink_->discard();
}

// Runs work that writes; whatever it throws leaves the file unusable, so the file goes.
template <class F>
auto NdbWriter::guarded(F&& work) {
    requireOpen();
    try {
        return work();
    } catch (...) {
        fail();
        throw;
    }
}

std::uint64_t NdbWriter::takeBid(bool internal) {
    if (nextBid_ > idLimit(layout_))
        throw PstWriteError("block ids exhausted");
    const std::uint64_t bid = internal ? nextBid_ | kInternalBit : nextBid_;
    nextBid_ += kBidStep;
    return bid;
}

void NdbWriter::checkReferences(std::span<const std::uint64_t> bids) const {
    std::uint16_t highest = 0;
    for (std::uint64_t bid : bids) {
        const std::uint16_t* cRef = blocks_.refCountOf(bid);
        if (!cRef)
            throw std::invalid_argument("block " + std::to_string(bid) +
                                        " was not written by this writer");
        highest = std::max(highest, *cRef);
    }
    // Named this many times more, no count overflows: the usual case, checked without counting
    // each id among the others (an XBLOCK lists a thousand).
    if (highest + bids.size() <= std::numeric_limits<std::uint16_t>::max())
        return;
    for (std::uint64_t bid : bids) {
        const auto times = static_cast<std::uint64_t>(std::count(bids.begin(), bids.end(), bid));
        if (*blocks_.refCountOf(bid) + times > std::numeric_limits<std::uint16_t>::max())
            throw std::invalid_argument("block " + std::to_string(bid) + " is named too often");
    }
}

void NdbWriter::addReferences(std::span<const std::uint64_t> bids) {
    for (std::uint64_t bid : bids)
        ++*blocks_.refCountOf(bid);
}

std::uint64_t NdbWriter::writeBlock(std::uint64_t bid, std::span<const std::uint8_t> stored,
                                    std::uint32_t cbInflated, pst::CryptMethod crypt) {
    const auto cb = static_cast<std::uint32_t>(stored.size());
    const std::uint64_t ib = space_.placeBlock(layout_.blockSpan(cb));
    // Bytes of a held value (not a staged or compressed copy of them) are read where they lie.
    const auto from = reinterpret_cast<std::uintptr_t>(stored.data());
    const auto heldFrom = reinterpret_cast<std::uintptr_t>(heldBytes_.data());
    const bool held = heldOwner_ && !stored.empty() && from >= heldFrom &&
                      from - heldFrom + stored.size() <= heldBytes_.size();
    sink_->writeBlock(ib, bid, stored, crypt, static_cast<std::uint16_t>(cbInflated),
                      held ? heldOwner_ : nullptr);
    blocks_.add({bid, ib, static_cast<std::uint16_t>(cb), kTreeEntryReference,
                 static_cast<std::uint16_t>(cbInflated)});
    return bid;
}

std::uint32_t NdbWriter::xblockCapacity() const {
    return pst::xblockCapacity(limits_);
}
std::uint32_t NdbWriter::slBlockCapacity() const {
    return pst::slBlockCapacity(limits_);
}
std::uint32_t NdbWriter::siBlockCapacity() const {
    return pst::siBlockCapacity(limits_);
}

namespace {

// Leaves and XBLOCKs of at most one block limit each.
DataTreeShape treeShape(const NdbWriter& writer) {
    return {writer.blockLimit(), writer.xblockCapacity()};
}

}  // namespace

std::uint64_t NdbWriter::addDataBlock(std::span<const std::uint8_t> plain) {
    requireOpen();
    if (plain.size() > blockLimit())
        throw std::invalid_argument("more bytes than one block holds");
    return guarded([&] {
        const std::uint64_t bid = takeBid(false);
        const auto cbInflated =
            static_cast<std::uint32_t>(layout_.isUnicode4k() ? plain.size() : 0);
        // Uncompressed blocks are encoded by the output, off this thread when it has its own.
        if (compression_ == BlockCompression::None)
            return writeBlock(bid, plain, cbInflated, cryptMethod_);
        scratch_.assign(plain.begin(), plain.end());
        pst::EncodePstBlock(scratch_, cryptMethod_, bid);
        // Readers inflate a block that starts as a zlib stream and then undo the file's encoding
        // on what inflated; so the stream holds the encoded bytes. A block whose encoded bytes
        // start that way is stored compressed even where that does not save room.
        const bool looksDeflated = pst::startsWithZlibHeader(scratch_);
        if (!deflateInto(scratch_, deflated_))
            throw PstWriteError("zlib could not compress a block");
        if (deflated_.size() <= blockLimit() &&
            (deflated_.size() < scratch_.size() || looksDeflated))
            return writeBlock(bid, deflated_, cbInflated);
        if (looksDeflated)
            throw PstWriteError("a block that reads as compressed does not fit compressed");
        return writeBlock(bid, scratch_, cbInflated);
    });
}

std::uint64_t NdbWriter::addInternalBlock(std::span<const std::uint8_t> stored,
                                          std::span<const std::uint64_t> references) {
    requireOpen();
    if (stored.size() > blockLimit())
        throw std::invalid_argument("more bytes than one block holds");
    checkReferences(references);
    return guarded([&] {
        const std::uint64_t bid =
            writeBlock(takeBid(true), stored,
                       layout_.isUnicode4k() ? static_cast<std::uint32_t>(stored.size()) : 0);
        addReferences(references);
        return bid;
    });
}

std::uint64_t NdbWriter::addLeaf(std::span<const std::uint8_t> plain) {
    return addDataBlock(plain);
}

std::uint64_t NdbWriter::addInternal(std::uint8_t cLevel, std::uint32_t lcbTotal,
                                     std::span<const std::uint64_t> children) {
    return addInternalBlock(pst::encodeXBlock(layout_, cLevel, lcbTotal, children), children);
}

std::uint64_t NdbWriter::addValue(std::span<const std::uint8_t> plain,
                                  const std::shared_ptr<const void>& owner) {
    requireOpen();
    if (plain.size() > DataTreeWriter::capacity(layout_, treeShape(*this)))
        throw std::length_error("a value larger than one data tree holds");
    heldBytes_ = plain;
    heldOwner_ = owner;
    struct LetGo {
        NdbWriter& writer;
        ~LetGo() {
            writer.heldBytes_ = {};
            writer.heldOwner_.reset();
        }
    } letGo{*this};
    ValueStream stream = beginValue();
    stream.append(plain);
    return stream.finish();
}

NdbWriter::ValueStream::ValueStream(NdbWriter& writer)
    : writer_(writer), tree_(writer.layout_, writer, treeShape(writer)) {}

void NdbWriter::ValueStream::append(std::span<const std::uint8_t> bytes) {
    writer_.requireOpen();
    tree_.append(bytes);
}

std::uint64_t NdbWriter::ValueStream::finish() {
    writer_.requireOpen();
    return tree_.finish();
}

NdbWriter::ValueStream NdbWriter::beginValue() {
    requireOpen();
    return ValueStream(*this);
}

void NdbWriter::addNode(const pst::NbtEntry& node) {
    requireOpen();
    if (node.nid == 0 || (layout_.idWidth == 4 && node.nid > 0xFFFFFFFFu))
        throw std::invalid_argument("a node id of the file's width, not 0");
    std::array<std::uint64_t, 2> named{};
    std::size_t count = 0;
    for (std::uint64_t bid : {node.bidData, node.bidSub})
        if (bid != 0)
            named[count++] = bid;
    checkReferences(std::span(named).first(count));
    nodes_.push_back(node);
    addReferences(std::span(named).first(count));
}

void NdbWriter::removeNode(const pst::NbtEntry& node) {
    requireOpen();
    for (std::uint64_t bid : {node.bidData, node.bidSub}) {
        if (bid == 0)
            continue;
        checkReferences(std::span(&bid, 1));
        auto& cRef = *blocks_.refCountOf(bid);
        if (cRef <= kTreeEntryReference)
            throw std::invalid_argument("block " + std::to_string(bid) + " is named by no node");
        --cRef;
    }
    removed_.push_back(node);
}

void NdbWriter::finalize(const pst::NidCounters& nidCounters) {
    guarded([&] {
        // Each taken-back entry removes one matching entry.
        const auto key = [](const pst::NbtEntry& n) {
            return std::tuple(n.nid, n.bidData, n.bidSub, n.nidParent);
        };
        const auto less = [&](const auto& a, const auto& b) { return key(a) < key(b); };
        std::sort(removed_.begin(), removed_.end(), less);
        std::vector<bool> used(removed_.size());
        std::erase_if(nodes_, [&](const pst::NbtEntry& n) -> bool {
            auto [lo, hi] = std::equal_range(removed_.begin(), removed_.end(), n, less);
            for (auto it = lo; it != hi; ++it) {
                const auto i = static_cast<std::size_t>(it - removed_.begin());
                if (!used[i])
                    return static_cast<bool>(used[i] = true);
            }
            return false;
        });
        removed_.clear();
        std::sort(nodes_.begin(), nodes_.end(),
                  [](const auto& a, const auto& b) { return a.nid < b.nid; });
        const auto twice = std::adjacent_find(nodes_.begin(), nodes_.end(),
                                              [](auto& a, auto& b) { return a.nid == b.nid; });
        if (twice != nodes_.end())
            throw std::invalid_argument("node " + std::to_string(twice->nid) + " added twice");

        // blocks_ is in id order already: ids were handed out in increasing order.
        PageSink pages(space_, *sink_, nextPageBid_, idLimit(layout_));
        const std::uint32_t fullPages = std::numeric_limits<std::uint32_t>::max();
        const PageRef bbtRoot = layOutBlockTree(
            layout_, blocks_.size(), [this](std::size_t i) { return blocks_[i]; }, fullPages,
            pages);
        const PageRef nbtRoot = layOutNodeTree(layout_, nodes_, fullPages, pages);
        const SpaceSummary space = space_.finish();

        pst::HeaderContents header;
        header.roots = {nbtRoot.ib, bbtRoot.bid, bbtRoot.ib, cryptMethod_};
        header.nbtRootBid = nbtRoot.bid;
        header.fileEof = space.fileEof;
        header.amapLast = space.amapLast;
        header.amapFree = space.amapFree;
        header.pmapFree = space.pmapFree;
        header.freeMap = space.freeMap;
        header.freePageMap = space.freePageMap;
        header.nextBid = nextBid_;
        header.nextPageBid = nextPageBid_;
        header.amapValid = true;
        header.nidCounters = nidCounters;
        sink_->writeAt(0, pst::encodeHeader(layout_, header));
        sink_->sync();
        sink_->commit();
        state_ = State::Finalized;
    });
}

void NdbWriter::abort() noexcept {
    if (state_ == State::Open)
        fail();
}

}  // namespace velmarq::store
