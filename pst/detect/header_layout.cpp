#include "pst/detect/header_layout.h"

#include <array>
#include <vector>

#include "pst/core/byte_reader.h"
#include "pst/ndb/block_trailer.h"
#include "pst/ndb/bt_page.h"
#include "pst/ndb/crc.h"
#include "pst/ndb/header.h"

namespace velmarq::pst {

namespace {

constexpr std::uint32_t kVersionAt = 10;  // wVer
constexpr std::uint16_t kAnsiVersionOld = 14;
constexpr std::uint16_t kAnsiVersion = 15;

// The layout a header version names: 14 and 15 ANSI, 23 Unicode, 36 Unicode with 4 KB pages.
const Layout* LayoutOfVersion(std::uint16_t wVer) {
    if (wVer == kAnsiVersionOld || wVer == kAnsiVersion)
        return &Layout::ansi();
    for (const Layout* layout : {&Layout::unicode(), &Layout::unicode4k()})
        if (layout->header.wVer == wVer)
            return layout;
    return nullptr;
}

// A whole B-tree page of the given type at ib: read completely, its type stated twice, its CRC
// and signature right, its bid the one the header gave and its entry size the layout's.
bool RootPageWhole(platform::SourceFile& file, const Layout& layout, std::uint64_t ib,
                   std::uint64_t bid, std::uint8_t ptype) {
    const std::uint32_t size = layout.page.size;
    if (ib == 0 || ib > file.size() || file.size() - ib < size)
        return false;
    std::vector<std::uint8_t> page(size);
    const platform::ReadResult read = file.readAt(ib, page);
    if (read.bytesRead < size || read.unreadable != 0)
        return false;
    const auto trailer = parseBtPageTrailer(layout, page, ib);
    if (!trailer || trailer->ptype != ptype || trailer->ptypeRepeat != ptype || trailer->bid != bid)
        return false;
    if (trailer->dwCrc != ComputePstCrc(std::span(page).first(layout.page.crcCovered)) ||
        trailer->wSig != ComputeSig(ib, bid))
        return false;
    const std::uint32_t leafEntry = ptype == kPtypeNbt ? layout.nbtEntrySize : layout.bbtEntrySize;
    const std::uint32_t entry = trailer->cLevel == 0 ? leafEntry : layout.btEntrySize;
    return trailer->cbEnt == entry && trailer->cEnt <= trailer->cEntMax;
}

}  // namespace

HeaderLayout ReadHeaderLayout(platform::SourceFile& file) {
    HeaderLayout out;
    std::array<std::uint8_t, kHeaderReadSize> bytes{};
    const platform::ReadResult read = file.readAt(0, bytes);
    if (read.unreadable != 0 || read.bytesRead < kVersionAt + 2)
        return out;
    const Layout* layout = LayoutOfVersion(loadLe<std::uint16_t>(bytes.data() + kVersionAt));
    if (!layout)
        return out;
    // The header's own length: an ANSI header is shorter than the bytes read.
    const auto fields = parseHeaderFields(*layout, std::span(bytes).first(read.bytesRead));
    if (!fields || !fields->crcPartialMatches || !fields->crcFullMatches)
        return out;
    out.layout = layout;
    out.headerIntact = true;
    const PstHeader& roots = fields->contents.roots;
    out.rootsConfirmed =
        RootPageWhole(file, *layout, roots.nbtRootIb, fields->contents.nbtRootBid, kPtypeNbt) &&
        RootPageWhole(file, *layout, roots.bbtRootIb, roots.bbtRootBid, kPtypeBbt);
    return out;
}

}  // namespace velmarq::pst
