#include "store/pst/data_tree.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "pst/ndb/xblock.h"

namespace velmarq::store {

namespace {

std::size_t blockSizeOf(const pst::Layout& layout, DataTreeShape shape) {
    return shape.blockSize ? shape.blockSize : layout.maxBlockData;
}
std::size_t fanoutOf(const pst::Layout& layout, DataTreeShape shape) {
    return shape.fanout ? shape.fanout : pst::xblockCapacity(layout);
}

}  // namespace

std::uint64_t DataTreeWriter::capacity(const pst::Layout& layout, DataTreeShape shape) {
    const std::uint64_t fanout = fanoutOf(layout, shape);
    const std::uint64_t reach = fanout * fanout * blockSizeOf(layout, shape);
    return std::min<std::uint64_t>(reach, std::numeric_limits<std::uint32_t>::max());
}

DataTreeWriter::DataTreeWriter(const pst::Layout& layout, DataTreeTarget& target,
                               DataTreeShape shape)
    : target_(target),
      blockSize_(blockSizeOf(layout, shape)),
      fanout_(fanoutOf(layout, shape)),
      capacity_(capacity(layout, shape)) {
    if (blockSize_ == 0 || blockSize_ > layout.maxBlockData || fanout_ < 1 ||
        fanout_ > pst::xblockCapacity(layout))
        throw std::invalid_argument("a data tree shape the layout cannot hold");
    pending_.reserve(blockSize_);
}

void DataTreeWriter::append(std::span<const std::uint8_t> bytes) {
    if (bytes.size() > capacity_ - total_)
        throw std::length_error("a value larger than one data tree holds");
    total_ += bytes.size();
    // Whole leaves with more bytes after them go out straight from the caller's bytes; only a
    // leaf's worth that may still grow is held.
    if (pending_.size() == blockSize_ && !bytes.empty())
        flushLeaf();
    while (pending_.empty() && bytes.size() > blockSize_) {
        leaves_.push_back({target_.addLeaf(bytes.first(blockSize_)), blockSize_});
        bytes = bytes.subspan(blockSize_);
    }
    while (!bytes.empty()) {
        // A full leaf is written once more bytes come: a value that fits one block stays one.
        if (pending_.size() == blockSize_)
            flushLeaf();
        const std::size_t n = std::min(bytes.size(), blockSize_ - pending_.size());
        pending_.insert(pending_.end(), bytes.begin(), bytes.begin() + n);
        bytes = bytes.subspan(n);
    }
}

void DataTreeWriter::flushLeaf() {
    leaves_.push_back({target_.addLeaf(pending_), pending_.size()});
    pending_.clear();
}

std::uint64_t DataTreeWriter::addGroup(std::uint8_t cLevel, std::span<const Child> group,
                                       std::vector<Child>& out) {
    std::vector<std::uint64_t> ids;
    std::uint64_t bytes = 0;
    for (const Child& c : group) {
        ids.push_back(c.bid);
        bytes += c.bytes;
    }
    const std::uint64_t bid = target_.addInternal(cLevel, static_cast<std::uint32_t>(bytes), ids);
    out.push_back({bid, bytes});
    return bid;
}

std::uint64_t DataTreeWriter::finish() {
    if (leaves_.empty())
        return target_.addLeaf(pending_);
    if (!pending_.empty())
        flushLeaf();
    std::vector<Child> top;
    if (leaves_.size() <= fanout_)
        return addGroup(pst::kXBlockLevel, leaves_, top);
    std::vector<Child> xblocks;
    for (std::size_t at = 0; at < leaves_.size(); at += fanout_) {
        const std::size_t n = std::min(fanout_, leaves_.size() - at);
        addGroup(pst::kXBlockLevel, std::span(leaves_).subspan(at, n), xblocks);
    }
    return addGroup(pst::kXXBlockLevel, xblocks, top);
}

}  // namespace velmarq::store
