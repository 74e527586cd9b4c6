#include "store/pst/written_blocks.h"

#include <stdexcept>
#include <string>
#include <utility>

namespace velmarq::store {

void WrittenBlocks::add(const pst::BbtEntry& entry) {
    const std::uint64_t expected = kFirstBid + kBidStep * size_;
    if ((entry.bid & ~kInternalBit) != expected)
        throw std::invalid_argument("block " + std::to_string(entry.bid) + " out of order, " +
                                    std::to_string(expected) + " expected");
    if (size_ % kChunk == 0)
        chunks_.push_back(std::make_unique_for_overwrite<Entry[]>(kChunk));
    chunks_.back()[size_ % kChunk] = {entry.ib, entry.cb, entry.cRef, entry.cbInflated,
                                      (entry.bid & kInternalBit) != 0};
    ++size_;
}

pst::BbtEntry WrittenBlocks::operator[](std::size_t i) const {
    const Entry& e = at(i);
    const std::uint64_t bid = kFirstBid + kBidStep * i;
    return {e.internal ? bid | kInternalBit : bid, e.ib, e.cb, e.cRef, e.cbInflated};
}

const std::uint16_t* WrittenBlocks::refCountOf(std::uint64_t bid) const {
    if (bid < kFirstBid || bid % 2 != 0)  // bit 0 set: not an id a writer hands out
        return nullptr;
    const std::uint64_t i = (bid - kFirstBid) / kBidStep;
    if (i >= size_)
        return nullptr;
    const Entry& e = at(i);
    return e.internal == ((bid & kInternalBit) != 0) ? &e.cRef : nullptr;
}

std::uint16_t* WrittenBlocks::refCountOf(std::uint64_t bid) {
    return const_cast<std::uint16_t*>(std::as_const(*this).refCountOf(bid));
}

}  // namespace velmarq::store
