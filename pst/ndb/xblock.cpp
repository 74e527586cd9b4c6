#include "pst/ndb/xblock.h"

#include <algorithm>
#include <cstdlib>

#include "pst/core/byte_reader.h"

namespace velmarq::pst {

std::uint32_t xblockCapacity(const Layout& layout) {
    return (layout.maxBlockData - kXBlockHeaderSize) / layout.idWidth;
}

std::vector<std::uint8_t> encodeXBlock(const Layout& layout, std::uint8_t cLevel,
                                       std::uint32_t lcbTotal,
                                       std::span<const std::uint64_t> children) {
    if (children.size() > xblockCapacity(layout))
        std::abort();
    std::vector<std::uint8_t> out(kXBlockHeaderSize + children.size() * layout.idWidth);
    std::span<std::uint8_t> b(out);
    b[0] = kXBlockBtype;
    b[1] = cLevel;
    storeLe<std::uint16_t>(b, 2, static_cast<std::uint16_t>(children.size()));
    storeLe<std::uint32_t>(b, 4, lcbTotal);
    for (std::size_t i = 0; i < children.size(); ++i)
        storeIdLe(b, kXBlockHeaderSize + i * layout.idWidth, layout.idWidth, children[i]);
    return out;
}

Expected<XBlock> parseXBlock(const Layout& layout, std::span<const std::uint8_t> bytes,
                             std::uint64_t fileOffset) {
    if (bytes.size() < kXBlockHeaderSize)
        return ParseError{ErrorCode::ShortBuffer, fileOffset, kXBlockHeaderSize, bytes.size()};
    ByteReader r(bytes, fileOffset);
    XBlock out;
    out.btype = r.u8().value();  // the size test above guarantees the eight header bytes
    out.cLevel = r.u8().value();
    out.cEnt = r.u16le().value();
    out.lcbTotal = r.u32le().value();
    if (out.btype != kXBlockBtype)
        return ParseError{ErrorCode::XBlockBadBtype, fileOffset, out.btype, kXBlockBtype};

    const std::int64_t stated = static_cast<std::int16_t>(out.cEnt);
    const std::int64_t present = static_cast<std::int64_t>(r.remaining() / layout.idWidth);
    const std::int64_t taken = std::clamp<std::int64_t>(stated, 0, present);
    out.childrenCut = stated > present;
    out.children.reserve(static_cast<std::size_t>(taken));
    for (std::int64_t i = 0; i < taken; ++i)
        out.children.push_back(r.uintle(layout.idWidth).value());
    return out;
}

}  // namespace velmarq::pst
