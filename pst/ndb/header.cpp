#include "pst/ndb/header.h"

#include <algorithm>

#include "pst/core/byte_reader.h"
#include "pst/ndb/crc.h"

namespace velmarq::pst {

namespace {

// Offsets of the fields only a writer needs ([MS-PST] 2.2.2.6). The readers use HeaderShape.
struct WriterOffsets {
    std::uint32_t size;
    std::uint32_t bidNextB, bidNextP, dwUnique, rgnid;
    std::uint32_t ibFileEof, ibAMapLast, cbAMapFree, cbPMapFree, nbtRootBid, fAMapValid;
    std::uint32_t rgbFM, rgbFP, bSentinel;
    std::uint32_t dwCrcFull;  // 0: none (ANSI)
};
constexpr WriterOffsets kAnsiOffsets{512, 24,  28,  32,  36,  168, 172, 176,
                                     180, 184, 200, 204, 332, 460, 0};
constexpr WriterOffsets kUnicodeOffsets{564, 516, 32,  40,  44,  184, 192, 200,
                                        208, 216, 248, 256, 384, 512, 524};
constexpr std::uint32_t kCrcPartialAt = 4;

constexpr std::uint16_t kMagicClient = 0x4D53;  // "SM"
constexpr std::uint16_t kVerClient = 19;
constexpr std::uint32_t kCrcStart = 8;  // both CRCs start at wMagicClient
constexpr std::uint32_t kCrcPartialLength = 471;
constexpr std::uint32_t kCrcFullLength = 516;
constexpr std::uint8_t kSentinel = 0x80;
constexpr std::uint8_t kValidAMap2 = 2;

const WriterOffsets& offsetsOf(const Layout& layout) {
    return layout.isAnsi() ? kAnsiOffsets : kUnicodeOffsets;
}

// The first nid handed out for each of the 32 node types: the counters Outlook starts a store
// with (NID_TYPE_NORMAL_FOLDER and the search types start above the reserved ids).
constexpr std::uint32_t initialNid(unsigned type) {
    switch (type) {
        case 0x02:
            return 0x400;  // normal folder
        case 0x03:
            return 0x4000;  // search folder
        case 0x04:
            return 0x10000;  // normal message
        case 0x08:
            return 0x8000;  // associated message
        default:
            return 0x400;
    }
}

}  // namespace

NidCounters initialNidCounters() {
    NidCounters counters{};
    for (unsigned type = 0; type < kNidTypeCount; ++type)
        counters[type] = initialNid(type);
    return counters;
}

Expected<PstHeader> parseHeader(const Layout& layout, std::span<const std::uint8_t> bytes) {
    const auto& h = layout.header;
    FieldCursor c(bytes);
    const std::uint32_t dwMagic = c.u32le();
    if (c.ok() && dwMagic != kPstMagic)
        return ParseError{ErrorCode::HeaderBadMagic, 0, dwMagic, kPstMagic};
    PstHeader out;
    // The three roots are adjacent: BREFNBT.ib, then BREFBBT (bid, ib).
    c.skip(h.nbtRootIb - c.position());
    out.nbtRootIb = c.uintle(layout.idWidth);
    out.bbtRootBid = c.uintle(layout.idWidth);
    out.bbtRootIb = c.uintle(layout.idWidth);
    c.skip(h.cryptMethod - c.position());
    out.cryptMethod = c.u8();
    if (!c.ok())
        return c.error();
    return out;
}

std::vector<std::uint8_t> encodeHeader(const Layout& layout, const HeaderContents& c) {
    const WriterOffsets& o = offsetsOf(layout);
    const unsigned w = layout.idWidth;
    std::vector<std::uint8_t> out(o.size, 0);
    std::span<std::uint8_t> b(out);
    auto putId = [&](std::uint32_t pos, std::uint64_t v) { storeIdLe(b, pos, w, v); };

    storeLe<std::uint32_t>(b, 0, kPstMagic);
    storeLe<std::uint16_t>(b, 8, kMagicClient);
    storeLe<std::uint16_t>(b, 10, layout.header.wVer);
    storeLe<std::uint16_t>(b, 12, kVerClient);
    b[14] = 1;  // bPlatformCreate
    b[15] = 1;  // bPlatformAccess
    putId(o.bidNextB, c.nextBid);
    putId(o.bidNextP, c.nextPageBid);
    storeLe<std::uint32_t>(b, o.dwUnique, c.unique);
    for (unsigned type = 0; type < kNidTypeCount; ++type)
        storeLe<std::uint32_t>(b, o.rgnid + 4 * type, c.nidCounters[type]);
    putId(o.ibFileEof, c.fileEof);
    putId(o.ibAMapLast, c.amapLast);
    putId(o.cbAMapFree, c.amapFree);
    putId(o.cbPMapFree, c.pmapFree);
    putId(o.nbtRootBid, c.nbtRootBid);
    putId(layout.header.nbtRootIb, c.roots.nbtRootIb);
    putId(layout.header.bbtRootBid, c.roots.bbtRootBid);
    putId(layout.header.bbtRootIb, c.roots.bbtRootIb);
    b[o.fAMapValid] = c.amapValid ? kValidAMap2 : 0;
    std::copy(c.freeMap.begin(), c.freeMap.end(), b.begin() + o.rgbFM);
    std::copy(c.freePageMap.begin(), c.freePageMap.end(), b.begin() + o.rgbFP);
    b[o.bSentinel] = kSentinel;
    b[layout.header.cryptMethod] = c.roots.cryptMethod;

    storeLe<std::uint32_t>(b, kCrcPartialAt,
                           ComputePstCrc(b.subspan(kCrcStart, kCrcPartialLength)));
    if (o.dwCrcFull != 0)
        storeLe<std::uint32_t>(b, o.dwCrcFull, ComputePstCrc(b.subspan(kCrcStart, kCrcFullLength)));
    return out;
}

Expected<HeaderFields> parseHeaderFields(const Layout& layout,
                                         std::span<const std::uint8_t> bytes) {
    auto roots = parseHeader(layout, bytes);
    if (!roots)
        return roots.error();
    const WriterOffsets& o = offsetsOf(layout);
    if (bytes.size() < o.size)
        return ParseError{ErrorCode::ShortBuffer, 0, o.size, bytes.size()};
    const unsigned w = layout.idWidth;
    auto id = [&](std::uint32_t pos) {
        return w == 4 ? loadLe<std::uint32_t>(bytes.data() + pos)
                      : loadLe<std::uint64_t>(bytes.data() + pos);
    };
    HeaderFields out;
    HeaderContents& c = out.contents;
    c.roots = *roots;
    c.nbtRootBid = id(o.nbtRootBid);
    c.fileEof = id(o.ibFileEof);
    c.amapLast = id(o.ibAMapLast);
    c.amapFree = id(o.cbAMapFree);
    c.pmapFree = id(o.cbPMapFree);
    c.nextBid = id(o.bidNextB);
    c.nextPageBid = id(o.bidNextP);
    c.unique = loadLe<std::uint32_t>(bytes.data() + o.dwUnique);
    out.amapValidByte = bytes[o.fAMapValid];
    c.amapValid = out.amapValidByte != 0;
    for (unsigned type = 0; type < kNidTypeCount; ++type)
        c.nidCounters[type] = loadLe<std::uint32_t>(bytes.data() + o.rgnid + 4 * type);
    std::copy_n(bytes.begin() + o.rgbFM, kHeaderFreeMapSize, c.freeMap.begin());
    std::copy_n(bytes.begin() + o.rgbFP, kHeaderFreeMapSize, c.freePageMap.begin());
    out.wVer = loadLe<std::uint16_t>(bytes.data() + 10);
    out.sentinel = bytes[o.bSentinel];
    out.crcPartialMatches = loadLe<std::uint32_t>(bytes.data() + kCrcPartialAt) ==
                            ComputePstCrc(bytes.subspan(kCrcStart, kCrcPartialLength));
    out.crcFullMatches =
        o.dwCrcFull == 0 || loadLe<std::uint32_t>(bytes.data() + o.dwCrcFull) ==
                                ComputePstCrc(bytes.subspan(kCrcStart, kCrcFullLength));
    return out;
}

}  // namespace velmarq::pst
