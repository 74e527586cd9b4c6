#include "store/pst/written_blocks.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

namespace velmarq::store {

WrittenBlocks::WrittenBlocks() = default;
WrittenBlocks::~WrittenBlocks() = default;

void WrittenBlocks::spillTo(const std::filesystem::path& folder, std::size_t keptChunks) {
    if (!file_)
        file_ = std::make_unique<ScratchFile>(folder);
    spilling_ = file_->isOpen();
    keptChunks_ = std::max<std::size_t>(keptChunks, 1);
}

void WrittenBlocks::putAsideOldChunks() {
    while (spilling_ && chunks_.size() - firstInMemory_ > keptChunks_) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(chunks_[firstInMemory_].get());
        if (!file_->write(firstInMemory_ * kChunkBytes, std::span(bytes, kChunkBytes))) {
            spilling_ = false;  // a full disk: the rest stays in memory
            return;
        }
        chunks_[firstInMemory_++].reset();
    }
}

const WrittenBlocks::Entry& WrittenBlocks::at(std::size_t i) const {
    const std::size_t chunk = i / kChunk;
    if (chunks_[chunk])
        return chunks_[chunk][i % kChunk];
    if (readBackChunk_ != chunk) {
        if (!readBack_)
            readBack_ = std::make_unique_for_overwrite<Entry[]>(kChunk);
        readBackChunk_ = SIZE_MAX;
        file_->read(chunk * kChunkBytes,
                    std::span(reinterpret_cast<std::uint8_t*>(readBack_.get()), kChunkBytes),
                    "the list of blocks written");
        readBackChunk_ = chunk;
    }
    return readBack_[i % kChunk];
}

const std::uint16_t* WrittenBlocks::asideCount(std::size_t i) const {
    if (chunks_[i / kChunk])
        return nullptr;
    const auto aside = asideCounts_.find(i);
    return aside != asideCounts_.end() ? &aside->second : nullptr;
}

void WrittenBlocks::add(const pst::BbtEntry& entry) {
    const std::uint64_t expected = kFirstBid + kBidStep * size_;
    if ((entry.bid & ~kInternalBit) != expected)
        throw std::invalid_argument("block " + std::to_string(entry.bid) + " out of order, " +
                                    std::to_string(expected) + " expected");
    if (size_ % kChunk == 0) {
        chunks_.push_back(std::make_unique_for_overwrite<Entry[]>(kChunk));
        putAsideOldChunks();
    }
    chunks_.back()[size_ % kChunk] = {entry.ib, entry.cb, entry.cRef, entry.cbInflated,
                                      (entry.bid & kInternalBit) != 0};
    ++size_;
}

pst::BbtEntry WrittenBlocks::operator[](std::size_t i) const {
    const Entry& e = at(i);
    const std::uint64_t bid = kFirstBid + kBidStep * i;
    const std::uint16_t* aside = asideCount(i);
    return {e.internal ? bid | kInternalBit : bid, e.ib, e.cb, aside ? *aside : e.cRef,
            e.cbInflated};
}

const std::uint16_t* WrittenBlocks::refCountOf(std::uint64_t bid) const {
    if (bid < kFirstBid || bid % 2 != 0)  // bit 0 set: not an id a writer hands out
        return nullptr;
    const std::uint64_t i = (bid - kFirstBid) / kBidStep;
    if (i >= size_)
        return nullptr;
    const Entry& e = at(i);
    if (e.internal != ((bid & kInternalBit) != 0))
        return nullptr;
    const std::uint16_t* aside = asideCount(i);
    return aside ? aside : &e.cRef;
}

std::uint16_t* WrittenBlocks::refCountOf(std::uint64_t bid) {
    const std::uint16_t* count = std::as_const(*this).refCountOf(bid);
    if (!count)
        return nullptr;
    const std::size_t i = (bid - kFirstBid) / kBidStep;
    if (chunks_[i / kChunk])
        return const_cast<std::uint16_t*>(count);
    // A chunk in the file stays as written: its changed counts are kept here.
    return &asideCounts_.try_emplace(i, *count).first->second;
}

}  // namespace velmarq::store
