#include "pst/index/block_table.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <stdexcept>

namespace velmarq::pst {

namespace {

constexpr std::size_t kStagedWords = 4;  // id (2 words), packed rest (2 words)
constexpr std::size_t kPackedWords = 3;  // id less the group's base, packed rest (2 words)

std::uint64_t join(std::uint32_t lo, std::uint32_t hi) {
    return lo | std::uint64_t{hi} << 32;
}

}  // namespace

// Growing by realloc, and shrinking in place once the table is packed: a vector's shrink would
// copy the whole table into a new one, holding both at once.
class BlockTable::Words {
  public:
    ~Words() { std::free(data_); }
    std::uint32_t* data() { return data_; }
    const std::uint32_t* data() const { return data_; }
    std::size_t size() const { return size_; }

    void resize(std::size_t n) {
        if (n > capacity_)
            reserve(std::max(n, capacity_ + capacity_ / 2 + 1024));
        size_ = n;
    }
    void shrinkToFit() {
        if (size_ < capacity_)
            reserve(size_);
    }

  private:
    void reserve(std::size_t n) {
        if (n == 0) {
            std::free(data_);
            data_ = nullptr;
            capacity_ = 0;
            return;
        }
        auto* grown = static_cast<std::uint32_t*>(std::realloc(data_, n * sizeof(std::uint32_t)));
        if (!grown)
            throw std::bad_alloc();
        data_ = grown;
        capacity_ = n;
    }

    std::uint32_t* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

BlockTable::BlockTable() : words_(std::make_unique<Words>()) {}
BlockTable::~BlockTable() = default;

std::uint64_t BlockTable::packedOf(const BlockRef& block) {
    const bool fits = block.ib < kIbLimit && block.cb <= 0xFFFF;
    if (!fits)
        return kAsideBit;
    return block.ib | std::uint64_t{block.cb} << kIbBits |
           std::uint64_t{block.crcFails} << (kIbBits + 16) |
           std::uint64_t{block.sigFails} << (kIbBits + 17);
}

void BlockTable::add(const BlockRef& block) {
    if (count_ >= kNoBlock)
        std::abort();  // 4 billion blocks: beyond any file
    if (settled_)
        unpack();
    const auto handle = static_cast<BlockHandle>(count_);
    const std::uint64_t packed = packedOf(block);
    if (packed & kAsideBit)
        aside_.emplace_back(handle, block);
    words_->resize((count_ + 1) * kStagedWords);
    std::uint32_t* w = words_->data() + count_ * kStagedWords;
    w[0] = static_cast<std::uint32_t>(block.bid);
    w[1] = static_cast<std::uint32_t>(block.bid >> 32);
    w[2] = static_cast<std::uint32_t>(packed);
    w[3] = static_cast<std::uint32_t>(packed >> 32);
    ++count_;
}

std::vector<std::pair<BlockHandle, BlockRef>>::const_iterator BlockTable::asideAt(
    BlockHandle h) const {
    return std::lower_bound(aside_.begin(), aside_.end(), h,
                            [](const auto& e, BlockHandle v) { return e.first < v; });
}

std::uint64_t BlockTable::bidAt(BlockHandle h) const {
    const std::uint32_t* w = words_->data();
    if (!settled_)
        return join(w[h * kStagedWords], w[h * kStagedWords + 1]);
    const Group& g = groups_[h / kGroup];
    if (g.wideAt != Group::kNarrow)
        return wideBids_[g.wideAt + h % kGroup];
    return g.base + w[h * kPackedWords];
}

std::uint64_t BlockTable::packedAt(BlockHandle h) const {
    const std::uint32_t* w = words_->data();
    const std::size_t at = settled_ ? h * kPackedWords + 1 : h * kStagedWords + 2;
    return join(w[at], w[at + 1]);
}

BlockRef BlockTable::operator[](BlockHandle h) const {
    settle();
    if (h >= count_)
        throw std::out_of_range("block handle");
    const std::uint64_t packed = packedAt(h);
    if (packed & kAsideBit)
        return asideAt(h)->second;
    return {bidAt(h), packed & (kIbLimit - 1),
            static_cast<std::uint32_t>((packed >> kIbBits) & 0xFFFF),
            ((packed >> (kIbBits + 16)) & 1) != 0, ((packed >> (kIbBits + 17)) & 1) != 0};
}

// Puts the staged records in id order, copies of one id in the order accepted, in place: only the
// order (a handle a block) is held beside them.
void BlockTable::sortAccepted() const {
    std::vector<BlockHandle> order(count_);
    for (BlockHandle h = 0; h < order.size(); ++h)
        order[h] = h;
    // Stable, so copies of one id keep the order they were accepted in. Blocks come nearly in id
    // order, which a merge sort takes in stride.
    std::stable_sort(order.begin(), order.end(),
                     [this](BlockHandle a, BlockHandle b) { return bidAt(a) < bidAt(b); });
    if (!aside_.empty()) {
        std::vector<std::pair<BlockHandle, BlockRef>> moved;
        moved.reserve(aside_.size());
        for (BlockHandle to = 0; to < order.size(); ++to) {
            const auto it = asideAt(order[to]);
            if (it != aside_.end() && it->first == order[to])
                moved.emplace_back(to, it->second);
        }
        aside_ = std::move(moved);
    }
    // Each cycle of the order is walked once; a place done points at itself.
    std::uint32_t* w = words_->data();
    for (BlockHandle start = 0; start < order.size(); ++start) {
        if (order[start] == start)
            continue;
        std::uint32_t held[kStagedWords];
        std::copy_n(w + start * kStagedWords, kStagedWords, held);
        BlockHandle to = start;
        while (order[to] != start) {
            const BlockHandle from = order[to];
            std::copy_n(w + from * kStagedWords, kStagedWords, w + to * kStagedWords);
            order[to] = to;
            to = from;
        }
        std::copy_n(held, kStagedWords, w + to * kStagedWords);
        order[to] = to;
    }
}

// Four words a block become three, front to back in the same storage: block i's record is read
// before its packed form is written, which lies at or before it and past every packed one.
void BlockTable::pack() const {
    std::uint32_t* w = words_->data();
    groups_.assign((count_ + kGroup - 1) / kGroup, {});
    wideBids_.clear();
    for (std::size_t g = 0; g < groups_.size(); ++g) {
        const std::size_t first = g * kGroup;
        const std::size_t last = std::min(first + kGroup, count_) - 1;
        const std::uint64_t base = join(w[first * kStagedWords], w[first * kStagedWords + 1]);
        const std::uint64_t top = join(w[last * kStagedWords], w[last * kStagedWords + 1]);
        Group& group = groups_[g];
        group.base = base;
        if (top - base > 0xFFFF'FFFF)
            group.wideAt = wideBids_.size();
        for (std::size_t i = first; i <= last; ++i) {
            const std::uint32_t* staged = w + i * kStagedWords;
            const std::uint64_t bid = join(staged[0], staged[1]);
            const std::uint32_t lo = staged[2], hi = staged[3];
            if (group.wideAt != Group::kNarrow)
                wideBids_.push_back(bid);
            std::uint32_t* packed = w + i * kPackedWords;
            packed[0] = group.wideAt == Group::kNarrow ? static_cast<std::uint32_t>(bid - base) : 0;
            packed[1] = lo;
            packed[2] = hi;
        }
    }
    words_->resize(count_ * kPackedWords);
    words_->shrinkToFit();
    groups_.shrink_to_fit();
    wideBids_.shrink_to_fit();
}

// Back to four words a block, back to front, so that more blocks can be added.
void BlockTable::unpack() {
    if (count_ == 0) {
        settled_ = false;
        return;
    }
    words_->resize(count_ * kStagedWords);
    std::uint32_t* w = words_->data();
    // Block i's packed words, and the groups, are read before its record is written: the record
    // lies at or past them and before every record already written.
    for (std::size_t i = count_; i-- > 0;) {
        const std::uint64_t bid = bidAt(static_cast<BlockHandle>(i));
        const std::uint32_t lo = w[i * kPackedWords + 1], hi = w[i * kPackedWords + 2];
        std::uint32_t* staged = w + i * kStagedWords;
        staged[0] = static_cast<std::uint32_t>(bid);
        staged[1] = static_cast<std::uint32_t>(bid >> 32);
        staged[2] = lo;
        staged[3] = hi;
    }
    groups_ = {};
    wideBids_ = {};
    settled_ = false;
}

void BlockTable::settle() const {
    if (settled_)
        return;
    sortAccepted();
    pack();
    aside_.shrink_to_fit();
    settled_ = true;
}

BlockHandleRange BlockTable::withId(std::uint64_t storedBid) const {
    settle();
    // The first place holding an id at or above storedBid, then the first above it.
    const auto firstAbove = [&](auto below, BlockHandle lo) {
        BlockHandle hi = static_cast<BlockHandle>(count_);
        while (lo < hi) {
            const BlockHandle mid = lo + (hi - lo) / 2;
            if (below(bidAt(mid)))
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo;
    };
    const BlockHandle first = firstAbove([&](std::uint64_t bid) { return bid < storedBid; }, 0);
    const BlockHandle last = firstAbove([&](std::uint64_t bid) { return bid <= storedBid; }, first);
    return {first, last};
}

BlockHandle BlockTable::findFirst(std::uint64_t bid) const {
    if (bid == 0)
        return kNoBlock;
    auto same = withId(blockKey(bid));
    return same.empty() ? kNoBlock : same.front();
}

void BlockTable::clear() {
    words_ = std::make_unique<Words>();
    groups_ = {};
    wideBids_ = {};
    aside_ = {};
    count_ = 0;
    settled_ = true;
}

}  // namespace velmarq::pst
