#include "pst/ltp/heap_writer.h"

#include <algorithm>
#include <cstdlib>

#include "pst/core/endian.h"
#include "pst/ltp/bth.h"
#include "pst/ltp/heap.h"

namespace velmarq::pst {

namespace {

constexpr std::uint32_t kMaxHeapPage = 8176;
// hidIndex has 11 bits, 14 in 4 KB-page files; a page of at most kMaxHeapPage bytes holds fewer
// allocations than either.
constexpr std::uint32_t kMaxAllocationsPerPage = 0x7FF;

// rgbFillLevel: how much room a page has left, one nibble per page ([MS-PST] 2.3.1.2).
std::uint8_t fillLevelFor(std::uint32_t freeBytes) {
    static constexpr std::uint32_t kAtLeast[] = {3584, 2560, 2048, 1792, 1536, 1280, 1024, 768,
                                                 512,  256,  128,  64,   32,   16,   8};
    for (std::uint8_t level = 0; level < std::size(kAtLeast); ++level)
        if (freeBytes >= kAtLeast[level])
            return level;
    return 0xF;
}

}  // namespace

HeapBuilder::HeapBuilder(const Layout& layout, std::uint8_t clientSig)
    : pageCapacity_(std::min(layout.maxBlockData, kMaxHeapPage)),
      blockShift_(hidBlockShift(layout)),
      clientSig_(clientSig) {
    newPage();
}

std::uint32_t HeapBuilder::headerSize(std::size_t page) {
    if (page == 0)
        return kHnHdrSize;
    return isBitmapPage(page) ? kHnBitmapHdrSize : kHnPageHdrSize;
}

std::uint32_t HeapBuilder::mapSize(std::size_t allocations) {
    return static_cast<std::uint32_t>(4 + 2 * (allocations + 1));
}

void HeapBuilder::newPage() {
    pages_.push_back({{}, headerSize(pages_.size())});
}

std::uint32_t HeapBuilder::allocate(std::span<const std::uint8_t> bytes) {
    if (bytes.size() > kMaxHeapItem)
        std::abort();
    auto fits = [&](const Page& p) {
        const std::uint64_t used = p.used + bytes.size();
        const std::uint64_t mapAt = used + (used & 1);  // the page map starts on an even offset
        return p.items.size() < kMaxAllocationsPerPage &&
               mapAt + mapSize(p.items.size() + 1) <= pageCapacity_;
    };
    if (!fits(pages_.back()))
        newPage();
    Page& page = pages_.back();
    page.items.emplace_back(bytes.begin(), bytes.end());
    page.used += static_cast<std::uint32_t>(bytes.size());
    return makeHid(static_cast<std::uint32_t>(pages_.size() - 1),
                   static_cast<std::uint32_t>(page.items.size()), blockShift_);
}

std::uint8_t HeapBuilder::fillLevel(const Page& page) const {
    const std::uint32_t size = page.used + (page.used & 1) + mapSize(page.items.size());
    return fillLevelFor(pageCapacity_ - size);
}

std::vector<std::vector<std::uint8_t>> HeapBuilder::pages() const {
    std::vector<std::vector<std::uint8_t>> out;
    for (std::size_t p = 0; p < pages_.size(); ++p) {
        const Page& page = pages_[p];
        const std::uint32_t ibHnpm = page.used + (page.used & 1);
        std::vector<std::uint8_t> bytes(ibHnpm + mapSize(page.items.size()));
        storeLe<std::uint16_t>(bytes, 0, static_cast<std::uint16_t>(ibHnpm));
        // Fill levels: page 0 covers pages 0-7 in 4 bytes, a bitmap page the next 128 in 64.
        auto putFill = [&](std::uint32_t at, std::size_t first, std::size_t count) {
            for (std::size_t i = 0; i < count && first + i < pages_.size(); ++i) {
                const std::uint8_t level = fillLevel(pages_[first + i]);
                bytes[at + i / 2] |= static_cast<std::uint8_t>(i % 2 ? level << 4 : level);
            }
        };
        if (p == 0) {
            bytes[2] = kHnSig;
            bytes[3] = clientSig_;
            storeLe<std::uint32_t>(bytes, 4, hidUserRoot_);
            putFill(8, 0, 8);
        } else if (isBitmapPage(p)) {
            putFill(2, p, 128);
        }
        std::uint32_t at = headerSize(p);
        storeLe<std::uint16_t>(bytes, ibHnpm, static_cast<std::uint16_t>(page.items.size()));
        storeLe<std::uint16_t>(bytes, ibHnpm + 2, 0);  // cFree
        for (std::size_t i = 0; i < page.items.size(); ++i) {
            storeLe<std::uint16_t>(bytes, ibHnpm + 4 + 2 * i, static_cast<std::uint16_t>(at));
            std::copy(page.items[i].begin(), page.items[i].end(), bytes.begin() + at);
            at += static_cast<std::uint32_t>(page.items[i].size());
        }
        storeLe<std::uint16_t>(bytes, ibHnpm + 4 + 2 * page.items.size(),
                               static_cast<std::uint16_t>(at));
        out.push_back(std::move(bytes));
    }
    return out;
}

std::uint32_t writeBth(HeapBuilder& heap, std::uint8_t cbKey, std::uint8_t cbEnt,
                       std::span<const std::uint8_t> records, std::uint32_t fanout) {
    const std::uint32_t leafSize = std::uint32_t{cbKey} + cbEnt;
    const std::uint32_t indexSize = std::uint32_t{cbKey} + 4;
    const auto perItem = [&](std::uint32_t size) {
        const std::uint32_t fit = kMaxHeapItem / size;
        return fanout ? std::min(fanout, fit) : fit;
    };

    // Each level: (first key, heap id) of every allocation written for it.
    std::vector<std::uint8_t> level;
    std::uint8_t levels = 0;
    std::uint32_t hidRoot = 0;
    std::span<const std::uint8_t> current = records;
    std::uint32_t size = leafSize;
    while (!current.empty()) {
        const std::uint32_t count = static_cast<std::uint32_t>(current.size() / size);
        const std::uint32_t per = perItem(size);
        if (count <= per) {
            hidRoot = heap.allocate(current);
            break;
        }
        std::vector<std::uint8_t> next;
        for (std::uint32_t first = 0; first < count; first += per) {
            const std::uint32_t n = std::min(per, count - first);
            const auto part = current.subspan(std::size_t{first} * size, std::size_t{n} * size);
            const std::uint32_t hid = heap.allocate(part);
            next.insert(next.end(), part.begin(), part.begin() + cbKey);
            next.resize(next.size() + 4);
            storeLe<std::uint32_t>(next, next.size() - 4, hid);
        }
        level = std::move(next);
        current = level;
        size = indexSize;
        ++levels;
    }
    std::vector<std::uint8_t> header(kBthHeaderSize);
    header[0] = kClientSigBth;
    header[1] = cbKey;
    header[2] = cbEnt;
    header[3] = levels;
    storeLe<std::uint32_t>(header, 4, hidRoot);
    return heap.allocate(header);
}

}  // namespace velmarq::pst
