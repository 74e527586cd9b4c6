/*
 * Converts block trailers between bytes and structs at the offsets a Layout gives, and builds
 * whole stored blocks around them. encodeBlock copies the data and hands over to
 * encodeBlockInPlace, which pads, computes signature and CRC and lets encodeBlockTrailer write the
 * result. Parsing reports short input as a ParseError, while the writers abort on a buffer that is
 * too small.
 */
#include "pst/ndb/block_trailer.h"

#include <algorithm>
#include <cstdlib>

#include "pst/core/byte_reader.h"
#include "pst/ndb/crc.h"

namespace velmarq::pst {

namespace {
constexpr std::uint32_t kMinPlausibleCb = 16;
// The word before cbInflated in a 4 KB trailer; 2 in every file seen.
constexpr std::uint16_t k4kTrailerWord = 2;
}  // namespace

Expected<BlockTrailer> parseBlockTrailer(const Layout& layout, std::span<const std::uint8_t> bytes,
                                         std::uint64_t fileOffset) {
    const auto& t = layout.trailer;
    // The value() calls below rely on this one check, so every field offset of a layout must lie
    // within t.size.
    if (bytes.size() < t.size)
        return ParseError{ErrorCode::ShortBuffer, fileOffset, t.size, bytes.size()};
    ByteReader r(bytes, fileOffset);
    BlockTrailer out;
    out.cb = r.peekAt<std::uint16_t>(t.cb).value();
    out.wSig = r.peekAt<std::uint16_t>(t.wSig).value();
    out.dwCrc = r.peekAt<std::uint32_t>(t.dwCrc).value();
    out.bid = layout.idWidth == 4 ? r.peekAt<std::uint32_t>(t.bid).value()
                                  : r.peekAt<std::uint64_t>(t.bid).value();
    // Offset 0 marks a layout without the field; cbInflated then stays 0.
    if (t.cbInflated != 0)
        out.cbInflated = r.peekAt<std::uint16_t>(t.cbInflated).value();
    return out;
}

bool isPlausibleTrailer(const Layout& layout, const BlockTrailer& trailer) {
    // A cb of 16 passes and 15 fails. ComputeSig can itself give 0, for instance when ib and bid
    // share their low 32 bits, and such a trailer is turned down here.
    return trailer.bid != 0 && trailer.wSig != 0 && trailer.cb >= kMinPlausibleCb &&
           trailer.cb <= layout.maxReadableBlock();
}

void encodeBlockTrailer(const Layout& layout, const BlockTrailer& trailer,
                        std::span<std::uint8_t> out) {
    const auto& t = layout.trailer;
    if (out.size() < t.size)
        std::abort();
    // Bytes that no field covers end up zero whatever the buffer held.
    std::fill_n(out.begin(), t.size, std::uint8_t{0});
    storeLe<std::uint16_t>(out, t.cb, trailer.cb);
    storeLe<std::uint16_t>(out, t.wSig, trailer.wSig);
    storeLe<std::uint32_t>(out, t.dwCrc, trailer.dwCrc);
    storeIdLe(out, t.bid, layout.idWidth, trailer.bid);
    if (t.cbInflated != 0) {
        storeLe<std::uint16_t>(out, t.cbInflated - 2, k4kTrailerWord);
        storeLe<std::uint16_t>(out, t.cbInflated, trailer.cbInflated);
    }
}

BlockTrailer encodeBlock(const Layout& layout, std::uint64_t ib, std::uint64_t bid,
                         std::span<const std::uint8_t> data, std::span<std::uint8_t> out,
                         std::uint16_t cbInflated) {
    // cb is a 16-bit field, hence the limit. The size test covers the copy only;
    // encodeBlockInPlace checks for padding and trailer.
    if (data.size() > 0xFFFF || out.size() < data.size())
        std::abort();
    std::copy(data.begin(), data.end(), out.begin());
    return encodeBlockInPlace(layout, ib, bid, data.size(), out, cbInflated);
}

BlockTrailer encodeBlockInPlace(const Layout& layout, std::uint64_t ib, std::uint64_t bid,
                                std::size_t cb, std::span<std::uint8_t> out,
                                std::uint16_t cbInflated) {
    const std::uint64_t span = layout.blockSpan(static_cast<std::uint32_t>(cb));
    if (cb > 0xFFFF || out.size() < span)
        std::abort();
    // Data, then zeros up to the trailer; the trailer clears its own bytes.
    const auto trailerAt = static_cast<std::ptrdiff_t>(span - layout.trailer.size);
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(cb), out.begin() + trailerAt,
              std::uint8_t{0});
    BlockTrailer trailer;
    trailer.cb = static_cast<std::uint16_t>(cb);
    // The signature depends on the offset, so a block moved elsewhere needs a new one. With ib
    // 0x24400 and bid 0x14, x is 0x24414 and the result 0x4416.
    trailer.wSig = ComputeSig(ib, bid);
    // Padding stays out of the CRC, and compression or encoding must already have been applied to
    // these bytes.
    trailer.dwCrc = ComputePstCrc(out.first(cb));
    trailer.bid = bid;
    trailer.cbInflated = cbInflated;
    encodeBlockTrailer(layout, trailer,
                       out.subspan(span - layout.trailer.size, layout.trailer.size));
    return trailer;
}

}  // namespace velmarq::pst
