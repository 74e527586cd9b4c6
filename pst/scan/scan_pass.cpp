#include "pst/scan/scan_pass.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "platform/heap_use.h"
#include "platform/page_buffer.h"
#include "pst/core/endian.h"
#include "pst/ndb/block_trailer.h"
#include "pst/scan/range_crc.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace velmarq::pst {

namespace {

constexpr std::uint8_t kNbt = kPtypeNbt;
constexpr std::uint32_t kMinCb = kMinScanBlock;
// The largest block, its alignment and a 4 KB page all lie within the look-back, and block
// starts stay on the CRC's stride.
static_assert(kScanLookBack >= Layout::kMaxAnyBlock + 512 + 4096);
static_assert(kScanLookBack % RangeCrc::kStride == 0);
static_assert(RangeCrc::kMaxRange >= Layout::kMaxAnyBlock);

bool signedAtMost(std::uint8_t byte, int limit) {
    return static_cast<std::int8_t>(byte) <= limit;
}

// Where the leaf page whose trailer is recognised at window w begins (relative to w), or a
// negative value when w is not such a trailer. `blockTestFollows` tells whether the offset may
// still be tested as a block trailer when it is not a page.
struct PageTest {
    bool page = false;
    bool mayBeBlock = true;
    std::int64_t pageStart = 0;  // relative to the window
};

template <LayoutKind kKind>
PageTest testPage(const std::uint8_t* w) {
    PageTest t;
    switch (kKind) {
        case LayoutKind::Unicode:
            // The window sits on ptype; cEnt..cLevel are in the 16 bytes before it. A window
            // starting 81 81 is never a block trailer: its cb would be 0x8181, above any block.
            if (w[0] == kNbt && w[1] == kNbt) {
                t.mayBeBlock = false;
                const std::uint8_t* h = w - 16;
                t.page = signedAtMost(h[8], 15) && h[9] == 15 && h[10] == 0x20 && h[11] == 0;
                t.pageStart = -496;
            }
            break;
        case LayoutKind::Unicode4k:
            t.page = signedAtMost(w[8], 0x7E) && w[10] == 0x7E && w[12] == 0x20 && w[14] == 0 &&
                     w[24] == kNbt && w[25] == kNbt;
            t.pageStart = -4048;
            t.mayBeBlock = !t.page;
            break;
        case LayoutKind::Ansi:
            // cEnt is compared unsigned here. A window with cEntMax, cbEnt and level right but no
            // page type is still tested as a trailer: a block may end in those bytes.
            t.page = w[1] == 0x1F && w[2] == 0x10 && w[3] == 0 && w[4] == kNbt && w[5] == kNbt &&
                     w[0] <= 0x1F;
            t.pageStart = -496;
            t.mayBeBlock = !t.page;
            break;
    }
    return t;
}

void collectLeafSlots(const Layout& layout, std::span<const std::uint8_t> page,
                      std::uint64_t pageIb, std::vector<FoundEntry>& out) {
    const auto trailer = parseBtPageTrailer(layout, page, pageIb);
    const std::uint64_t pageBid = trailer ? trailer->bid : 0;
    for (std::uint32_t slot = 0; slot < layout.nbtLeafMax; ++slot) {
        auto e = parseNbtEntry(layout, page, slot);
        if (!e)
            break;
        // Slots are read up to the first empty one, not up to cEnt: stale slots past cEnt are
        // entries the file once had.
        if (e->nid == 0 && e->bidData == 0)
            break;
        if (e->nid != 0 && e->nid == e->bidData && e->nid == e->bidSub && e->nid == e->nidParent)
            continue;  // a slot filled with one repeated value is not an entry
        out.push_back({*e, pageIb, pageBid});
    }
}

// One copy of the test for each layout, so that the page test is not chosen again at every offset.
template <LayoutKind kKind>
class OffsetTest {
  public:
    OffsetTest(const Layout& layout, std::span<const std::uint8_t> buffer, std::uint64_t origin,
               std::uint64_t fileSize, ScanFindings& out)
        : layout_(layout),
          buffer_(buffer),
          origin_(origin),
          fileSize_(fileSize),
          out_(out),
          tr_(layout.trailer),
          wide_(layout.idWidth == 8),
          maxCb_(layout.maxReadableBlock()) {
        crc_.reset(buffer);
    }

    std::uint32_t maxCb() const { return maxCb_; }

    void operator()(std::uint64_t offset) {
        const std::uint8_t* w = buffer_.data() + (offset - origin_);
        const PageTest page = testPage<kKind>(w);
        if (page.page) {
            const auto pageFrom = static_cast<std::uint64_t>(
                static_cast<std::int64_t>(offset - origin_) + page.pageStart);
            collectLeafSlots(layout_, buffer_.subspan(pageFrom, layout_.page.size),
                             origin_ + pageFrom, out_.entries);
            ++out_.pages;
            return;
        }
        if (!page.mayBeBlock)
            return;

        const std::uint8_t* t = w + tr_.gridOffset;
        const std::uint32_t cb = loadLe<std::uint16_t>(t + tr_.cb);
        if (cb < kMinCb || cb > maxCb_)
            return;
        const std::uint16_t wSig = loadLe<std::uint16_t>(t + tr_.wSig);
        const std::uint64_t bid =
            wide_ ? loadLe<std::uint64_t>(t + tr_.bid) : loadLe<std::uint32_t>(t + tr_.bid);
        if (bid == 0)
            return;
        const std::uint64_t start = AlignBlockStart(layout_, offset + tr_.gridOffset, cb);
        if (start == 0 || start >= fileSize_ || start + cb > fileSize_)
            return;
        const bool sigHolds = ComputeSig(start, bid) == wSig;
        // One block in 65,536 has a signature of 0, as zeros before B-tree entries and in free
        // space read too: such a trailer is taken only when its signature and CRC both hold.
        if (wSig == 0 && !sigHolds)
            return;
        // Otherwise either proof will do. The CRC is still asked of a block taken on its
        // signature: one whose CRC fails is a stale copy, which a better copy of its node outranks.
        const bool crcHolds = crc_.range(start - origin_, start - origin_ + cb) ==
                              loadLe<std::uint32_t>(t + tr_.dwCrc);
        if (!crcHolds && (!sigHolds || wSig == 0))
            return;
        out_.blocks.push_back({bid, start, cb, !crcHolds, !sigHolds});
    }

  private:
    const Layout& layout_;
    std::span<const std::uint8_t> buffer_;
    std::uint64_t origin_, fileSize_;
    ScanFindings& out_;
    RangeCrc crc_;
    BlockTrailerShape tr_;
    bool wide_;
    std::uint32_t maxCb_;
};

#if defined(__x86_64__)
const bool kHaveWideCompares =
    __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");

// In a Unicode file the first word of every 16 bytes tells most offsets apart: a block trailer
// starts with its size, a page trailer with its type twice (0x8181). Four offsets are told at a
// time, and only those that may be either are tested; returns where it stopped.
__attribute__((target("avx512f,avx512bw"))) std::uint64_t testUnicodeOffsetsWide(
    OffsetTest<LayoutKind::Unicode>& test, const std::uint8_t* buffer, std::uint64_t origin,
    std::uint64_t from, std::uint64_t to) {
    static_assert(kPtypeNbt == 0x81);
    const __m512i least = _mm512_set1_epi16(static_cast<short>(kMinCb));
    const __m512i most = _mm512_set1_epi16(static_cast<short>(test.maxCb()));
    const __m512i pageType = _mm512_set1_epi16(static_cast<short>(0x8181));
    constexpr __mmask32 kFirstWords = 0x01010101;  // the first word of each 16 bytes
    std::uint64_t offset = from;
    for (; offset + 64 <= to; offset += 64) {
        const __m512i words = _mm512_loadu_si512(buffer + (offset - origin));
        const __mmask32 sized =
            _mm512_cmpge_epu16_mask(words, least) & _mm512_cmple_epu16_mask(words, most);
        __mmask32 maybe = (sized | _mm512_cmpeq_epi16_mask(words, pageType)) & kFirstWords;
        for (; maybe != 0; maybe &= maybe - 1)
            test(offset + 16 * (static_cast<unsigned>(__builtin_ctz(maybe)) / 8));
    }
    return offset;
}
#endif

template <LayoutKind kKind>
void scanSpanOf(const Layout& layout, std::span<const std::uint8_t> buffer, std::uint64_t origin,
                std::uint64_t from, std::uint64_t to, std::uint64_t fileSize, ScanFindings& out) {
    OffsetTest<kKind> test(layout, buffer, origin, fileSize, out);
    std::uint64_t offset = from;
#if defined(__x86_64__)
    if constexpr (kKind == LayoutKind::Unicode) {
        if (kHaveWideCompares && layout.trailer.gridOffset == 0 && layout.trailer.cb == 0)
            offset = testUnicodeOffsetsWide(test, buffer.data(), origin, from, to);
    }
#endif
    for (; offset < to; offset += 16)
        test(offset);
}

}  // namespace

void scanSpan(const Layout& layout, std::span<const std::uint8_t> buffer, std::uint64_t origin,
              std::uint64_t from, std::uint64_t to, std::uint64_t fileSize, ScanFindings& out) {
    switch (layout.kind) {
        case LayoutKind::Unicode:
            return scanSpanOf<LayoutKind::Unicode>(layout, buffer, origin, from, to, fileSize, out);
        case LayoutKind::Unicode4k:
            return scanSpanOf<LayoutKind::Unicode4k>(layout, buffer, origin, from, to, fileSize,
                                                     out);
        case LayoutKind::Ansi:
            return scanSpanOf<LayoutKind::Ansi>(layout, buffer, origin, from, to, fileSize, out);
    }
}

namespace {

// One stretch of offsets, scanned on a worker from one read of the file.
struct Segment {
    std::uint64_t from = 0, to = 0;
    ScanFindings findings;
    bool done = false;
};

class PassRunner {
  public:
    PassRunner(platform::SourceFile& file, const Layout& layout, const platform::StopToken& stop,
               const ScanPassOptions& options)
        : file_(file), layout_(layout), stop_(stop), options_(options) {}

    ScanPassStats run(ScanFindingsSink& sink, platform::ScanObserver* observer);

  private:
    void work();
    void scanSegment(std::uint64_t index, platform::PageBuffer& buffer);

    platform::SourceFile& file_;
    const Layout& layout_;
    const platform::StopToken& stop_;
    ScanPassOptions options_;
    std::uint64_t segments_ = 0;
    std::uint64_t end_ = 0;       // one past the last offset scanned
    std::uint64_t maxAhead_ = 1;  // segments a worker may run ahead of the merge

    std::atomic<std::uint64_t> nextSegment_{0};
    std::atomic<std::uint64_t> readCalls_{0};
    std::mutex mutex_;
    std::condition_variable ready_;
    std::map<std::uint64_t, ScanFindings> finished_;  // scanned, waiting for their turn
    std::uint64_t merged_ = 0;
};

void PassRunner::scanSegment(std::uint64_t index, platform::PageBuffer& pages) {
    const std::uint64_t segStart = index * options_.segmentBytes;
    const std::uint64_t from = std::max(segStart, kScanStart);
    const std::uint64_t to = std::min(segStart + options_.segmentBytes, end_);
    const std::uint64_t origin = segStart >= kScanLookBack ? segStart - kScanLookBack : 0;
    const std::span<std::uint8_t> buffer = pages.first(to - origin + kScanLookAhead);
    file_.readAt(origin, buffer);  // zeros past the end of the file, and where reads fail
    readCalls_.fetch_add(1, std::memory_order_relaxed);
    ScanFindings findings;
    if (from < to)
        scanSpan(layout_, buffer, origin, from, to, file_.size(), findings);
    std::lock_guard lock(mutex_);
    finished_.emplace(index, std::move(findings));
    ready_.notify_all();
}

void PassRunner::work() {
    platform::NoteWorkerArena();
    platform::PageBuffer buffer;
    for (;;) {
        const std::uint64_t index = nextSegment_.fetch_add(1);
        if (index >= segments_ || stop_.stopRequested())
            break;
        // Stay a bounded distance ahead of the merge, so findings do not pile up in memory.
        {
            std::unique_lock lock(mutex_);
            ready_.wait(lock, [&] { return index < merged_ + maxAhead_ || stop_.stopRequested(); });
        }
        if (stop_.stopRequested())
            break;
        scanSegment(index, buffer);
    }
    std::lock_guard lock(mutex_);
    ready_.notify_all();
}

ScanPassStats PassRunner::run(ScanFindingsSink& sink, platform::ScanObserver* observer) {
    ScanPassStats stats;
    const std::uint64_t size = file_.size();
    const std::uint64_t unreadableBefore = file_.unreadableBytes();
    if (stop_.stopRequested()) {
        stats.stopped = true;
        return stats;
    }
    if (size < kScanStart)
        return stats;
    // Offsets up to and including the file's size are scanned, on the 16-byte grid.
    end_ = (size - kScanStart) / 16 * 16 + kScanStart + 16;
    segments_ = (end_ + options_.segmentBytes - 1) / options_.segmentBytes;

    unsigned threads = options_.threads ? options_.threads : std::thread::hardware_concurrency();
    threads = static_cast<unsigned>(std::clamp<std::uint64_t>(threads, 1, segments_));
    maxAhead_ = 2 * threads;
    platform::KeepHeapCompact();
    std::vector<std::thread> pool;
    for (unsigned i = 0; i < threads; ++i)
        pool.emplace_back([this] { work(); });

    for (std::uint64_t next = 0; next < segments_; ++next) {
        ScanFindings findings;
        {
            std::unique_lock lock(mutex_);
            ready_.wait(lock, [&] { return finished_.count(next) || stop_.stopRequested(); });
            if (stop_.stopRequested())
                break;
            findings = std::move(finished_[next]);
            finished_.erase(next);
            merged_ = next + 1;
        }
        ready_.notify_all();
        sink.take(std::move(findings));
        if (observer)
            observer->setPosition(platform::ProgressBar::Main,
                                  static_cast<int>(500 * (next + 1) / segments_));
    }
    {
        std::lock_guard lock(mutex_);
        ready_.notify_all();
    }
    for (auto& t : pool)
        t.join();
    // The workers' read buffers are gone; the heap keeps large ones for reuse unless told.
    platform::ReturnFreeHeap();

    stats.stopped = stop_.stopRequested();
    stats.bytesScanned = stats.stopped ? 0 : end_ - kScanStart;
    stats.readCalls = readCalls_.load();
    stats.unreadableBytes = file_.unreadableBytes() - unreadableBefore;
    return stats;
}

}  // namespace

ScanPassStats ScanPstFile(platform::SourceFile& file, const Layout& layout, ScanFindingsSink& sink,
                          const platform::StopToken& stop, platform::ScanObserver* observer,
                          const ScanPassOptions& options) {
    ScanPassOptions checked = options;
    checked.segmentBytes = std::max<std::uint64_t>(checked.segmentBytes / 65536 * 65536, 65536);
    PassRunner runner(file, layout, stop, checked);
    return runner.run(sink, observer);
}

}  // namespace velmarq::pst
