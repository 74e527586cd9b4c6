// The whole-file pass of the normal scan: every 16 bytes from 0x47F0 to the end of the file is
// tested for the trailer of a node-tree leaf page and for the trailer of a data block. The file
// is read in large sequential segments, scanned by several threads and merged in file order, so
// the result is the one a single sequential pass gives.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/scan_services.h"
#include "platform/source_file.h"
#include "pst/index/block_table.h"
#include "pst/ndb/bt_page.h"
#include "pst/ndb/layout.h"

namespace velmarq::pst {

inline constexpr std::uint64_t kScanStart = 0x47F0;
// The smallest block the pass accepts: a trailer naming fewer bytes is too likely to be chance.
inline constexpr std::uint32_t kMinScanBlock = 16;

struct ScanPassOptions {
    unsigned threads = 0;                     // 0: one per core
    std::uint64_t segmentBytes = 4ull << 20;  // offsets scanned per task (a multiple of 64 KiB)
};

// A leaf-page slot with the page it was read from: where the page lies and the block id its
// trailer gives it.
struct FoundEntry {
    NbtEntry entry;
    std::uint64_t pageIb = 0;
    std::uint64_t pageBid = 0;
};

// What one stretch of the file holds, in file order.
struct ScanFindings {
    std::vector<BlockRef> blocks;     // accepted blocks: stored bid, start of data, cb
    std::vector<FoundEntry> entries;  // leaf-page slots that survive the per-page rules
    std::uint64_t pages = 0;          // node-tree leaf pages recognised
};

// Receives the findings of consecutive stretches of the file, strictly in file order.
class ScanFindingsSink {
  public:
    virtual ~ScanFindingsSink() = default;
    virtual void take(ScanFindings&& findings) = 0;
};

struct ScanPassStats {
    std::uint64_t bytesScanned = 0;
    std::uint64_t readCalls = 0;
    std::uint64_t unreadableBytes = 0;
    bool stopped = false;
};

// Scans offsets from kScanStart to the file's size (inclusive) of the given layout. Progress goes
// to the observer's main bar as a position from 0 to 500 by bytes scanned.
ScanPassStats ScanPstFile(platform::SourceFile& file, const Layout& layout, ScanFindingsSink& sink,
                          const platform::StopToken& stop, platform::ScanObserver* observer,
                          const ScanPassOptions& options = {});

// Scans offsets [from, to) of a buffer that starts at file offset `origin` and covers every byte
// the tests at those offsets look at (see kScanLookBack and kScanLookAhead). Used by the pass; on
// its own by tests.
void scanSpan(const Layout& layout, std::span<const std::uint8_t> buffer, std::uint64_t origin,
              std::uint64_t from, std::uint64_t to, std::uint64_t fileSize, ScanFindings& out);

// Bytes before an offset a test may read: a block's data (in 4 KB-page files up to 65,512 bytes,
// plus alignment) or a 4 KB page; and bytes after it: the 32-byte window. A multiple of the CRC
// stride, so that block starts stay on it.
inline constexpr std::uint64_t kScanLookBack = 80 * 1024;
inline constexpr std::uint64_t kScanLookAhead = 32;

}  // namespace velmarq::pst
