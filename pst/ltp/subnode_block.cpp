#include "pst/ltp/subnode_block.h"

#include <algorithm>
#include <cstdlib>

#include "pst/core/byte_reader.h"

namespace velmarq::pst {

namespace {

std::uint32_t slEntrySize(const Layout& layout) {
    return 3 * layout.idWidth;
}
std::uint32_t siEntrySize(const Layout& layout) {
    return 2 * layout.idWidth;
}

std::uint32_t capacity(const Layout& layout, std::uint32_t entrySize) {
    return (layout.maxBlockData - subnodeBlockHeaderSize(layout)) / entrySize - 1;
}

// Writes entries of idsPerEntry ids each, at the layout's id width, after the header.
std::vector<std::uint8_t> encode(const Layout& layout, std::uint8_t level,
                                 std::span<const std::uint64_t> ids, std::size_t idsPerEntry,
                                 std::uint32_t cap) {
    const std::size_t count = ids.size() / idsPerEntry;
    if (count > cap)
        std::abort();
    const std::uint32_t header = subnodeBlockHeaderSize(layout);
    std::vector<std::uint8_t> out(header + ids.size() * layout.idWidth);
    out[0] = kSubnodeBlockBtype;
    out[1] = level;
    storeLe<std::uint16_t>(out, 2, static_cast<std::uint16_t>(count));
    for (std::size_t i = 0; i < ids.size(); ++i)
        storeIdLe(out, header + i * layout.idWidth, layout.idWidth, ids[i]);
    return out;
}

}  // namespace

std::uint32_t subnodeBlockHeaderSize(const Layout& layout) {
    return layout.isAnsi() ? 4 : 8;
}

std::uint32_t slBlockCapacity(const Layout& layout) {
    return capacity(layout, slEntrySize(layout));
}

std::uint32_t siBlockCapacity(const Layout& layout) {
    return capacity(layout, siEntrySize(layout));
}

Expected<SubnodeBlock> parseSubnodeBlock(const Layout& layout, std::span<const std::uint8_t> bytes,
                                         std::uint64_t fileOffset) {
    const std::uint32_t headerSize = subnodeBlockHeaderSize(layout);
    if (bytes.size() < headerSize)
        return ParseError{ErrorCode::ShortBuffer, fileOffset, headerSize, bytes.size()};
    SubnodeBlock out;
    ByteReader r(bytes, fileOffset);
    // The size test above guarantees btype, cLevel and cEnt.
    const std::uint8_t btype = r.u8().value();
    const std::uint8_t level = r.u8().value();
    out.cEnt = r.u16le().value();
    if (btype != kSubnodeBlockBtype || (level != kSlBlockLevel && level != kSiBlockLevel))
        return ParseError{ErrorCode::SubnodeBlockBadBtype, fileOffset,
                          std::uint64_t{btype} | std::uint64_t{level} << 8, kSubnodeBlockBtype};
    out.intermediate = level == kSiBlockLevel;

    const std::uint32_t entrySize = out.intermediate ? siEntrySize(layout) : slEntrySize(layout);
    const std::uint32_t cap = out.intermediate ? siBlockCapacity(layout) : slBlockCapacity(layout);
    const std::int64_t stated = static_cast<std::int16_t>(out.cEnt);
    const std::int64_t present = (bytes.size() - headerSize) / entrySize;
    const std::int64_t taken =
        std::clamp<std::int64_t>(stated, 0, std::min<std::int64_t>(cap, present));
    out.entriesCut = stated > taken;

    if (!r.seek(headerSize))
        std::abort();  // the size test above guarantees the header
    // Every entry lies inside the bytes (taken <= present), so the reads below cannot fail.
    const unsigned w = layout.idWidth;
    for (std::int64_t i = 0; i < taken; ++i) {
        if (out.intermediate) {
            SiEntry e;
            e.nid = r.uintle(w).value();
            e.bid = r.uintle(w).value();
            out.children.push_back(e);
        } else {
            SlEntry e;
            e.nid = r.uintle(w).value();
            e.bidData = r.uintle(w).value();
            e.bidSub = r.uintle(w).value();
            out.entries.push_back(e);
        }
    }
    return out;
}

std::vector<std::uint8_t> encodeSlBlock(const Layout& layout, std::span<const SlEntry> entries) {
    std::vector<std::uint64_t> ids;
    for (const SlEntry& e : entries)
        ids.insert(ids.end(), {e.nid, e.bidData, e.bidSub});
    return encode(layout, kSlBlockLevel, ids, 3, slBlockCapacity(layout));
}

std::vector<std::uint8_t> encodeSiBlock(const Layout& layout, std::span<const SiEntry> entries) {
    std::vector<std::uint64_t> ids;
    for (const SiEntry& e : entries)
        ids.insert(ids.end(), {e.nid, e.bid});
    return encode(layout, kSiBlockLevel, ids, 2, siBlockCapacity(layout));
}

}  // namespace velmarq::pst
