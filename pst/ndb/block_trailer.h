// The block trailer (BLOCKTRAILER), the block signature and where a block starts.
#pragma once

#include <cstdint>
#include <span>

#include "pst/core/expected.h"
#include "pst/ndb/layout.h"

namespace velmarq::pst {

struct BlockTrailer {
    std::uint16_t cb = 0;  // data bytes (stored bytes of a compressed 4 KB block)
    std::uint16_t wSig = 0;
    std::uint32_t dwCrc = 0;  // CRC of the cb data bytes
    std::uint64_t bid = 0;
    std::uint16_t cbInflated = 0;  // 4 KB layout: size once inflated; 0 elsewhere
};

// The signature of a block or page: x = low32(ib) ^ low32(bid); (x >> 16) ^ x, as 16 bits.
// Inline, as the next one: the whole-file scan asks both at every other candidate trailer.
inline std::uint16_t ComputeSig(std::uint64_t ib, std::uint64_t bid) {
    const std::uint32_t x = static_cast<std::uint32_t>(ib) ^ static_cast<std::uint32_t>(bid);
    return static_cast<std::uint16_t>((x >> 16) ^ x);
}

// Where the data of a block whose trailer begins at trailerStart and which holds cb bytes starts:
// trailerStart - cb taken down to the layout's block alignment, never below 0.
inline std::uint64_t AlignBlockStart(const Layout& layout, std::uint64_t trailerStart,
                                     std::uint32_t cb) {
    if (cb >= trailerStart)
        return 0;
    const std::uint64_t start = trailerStart - cb;
    const std::uint64_t align = layout.blockAlignment;
    // Every layout aligns on a power of two, which a mask takes without a division.
    return (align & (align - 1)) == 0 ? start & ~(align - 1) : start - start % align;
}

// Reads a trailer from its first byte. bytes must hold layout.trailer.size bytes.
Expected<BlockTrailer> parseBlockTrailer(const Layout& layout, std::span<const std::uint8_t> bytes,
                                         std::uint64_t fileOffset = 0);

// A trailer plausible on its own: bid != 0, wSig != 0, 16 <= cb <= the layout's largest readable
// block. (The normal scan also takes a zero wSig when both the signature and the CRC hold.)
bool isPlausibleTrailer(const Layout& layout, const BlockTrailer& trailer);

// Writes a trailer into out (layout.trailer.size bytes). For the 4 KB layout the unnamed word
// before cbInflated gets the value Outlook writes there.
void encodeBlockTrailer(const Layout& layout, const BlockTrailer& trailer,
                        std::span<std::uint8_t> out);

// Lays out one block at file offset ib: data, zero padding and a trailer with cb, signature and CRC
// filled in. out must hold layout.blockSpan(data.size()) bytes. Returns the trailer written.
BlockTrailer encodeBlock(const Layout& layout, std::uint64_t ib, std::uint64_t bid,
                         std::span<const std::uint8_t> data, std::span<std::uint8_t> out,
                         std::uint16_t cbInflated = 0);
// The same over a block whose cb data bytes lie at out's start already.
BlockTrailer encodeBlockInPlace(const Layout& layout, std::uint64_t ib, std::uint64_t bid,
                                std::size_t cb, std::span<std::uint8_t> out,
                                std::uint16_t cbInflated = 0);

}  // namespace velmarq::pst
