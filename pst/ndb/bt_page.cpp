/*
 * Reads and writes B-tree pages, taking field offsets, id width and entry sizes from the Layout so
 * that the same code serves all page formats. Parsers locate an entry through entryBytes and
 * return an error when it does not fit; encoders go through entrySlot, which aborts instead. To
 * build a page, encode the entries first and call finishBtPage last, because its CRC is taken over
 * what the page holds at that moment.
 */
#include "pst/ndb/bt_page.h"

#include <cstdlib>

#include "pst/core/byte_reader.h"
#include "pst/ndb/block_trailer.h"
#include "pst/ndb/crc.h"

namespace velmarq::pst {

namespace {

// The bytes of entry `index` of size `entrySize`, or a failure when it leaves the entry area.
Expected<std::span<const std::uint8_t>> entryBytes(const Layout& layout,
                                                   std::span<const std::uint8_t> page,
                                                   std::uint32_t index, std::uint32_t entrySize,
                                                   std::uint64_t fileOffset) {
    // Widened to 64 bits before multiplying, so a huge index from a damaged page cannot wrap round
    // to a valid offset.
    const std::uint64_t start = std::uint64_t{index} * entrySize;
    // A buffer shorter than a page still yields the entries that fit whole. With 24-byte entries
    // and a 488-byte area, index 19 ends at 480 and passes, while index 20 would end at 504 and
    // fails. The page's own cEnt is not consulted, so keeping index below it is up to the caller.
    const std::uint64_t area = std::min<std::uint64_t>(layout.page.entriesEnd, page.size());
    if (start + entrySize > area)
        return ParseError{ErrorCode::OutOfRange, fileOffset + start, index, area / entrySize};
    return page.subspan(start, entrySize);
}

std::span<std::uint8_t> entrySlot(const Layout& layout, std::span<std::uint8_t> page,
                                  std::uint32_t index, std::uint32_t entrySize) {
    const std::uint64_t start = std::uint64_t{index} * entrySize;
    // Stricter than entryBytes: the buffer must hold the whole page even when the slot itself
    // would fit.
    if (start + entrySize > layout.page.entriesEnd || page.size() < layout.page.size)
        std::abort();
    return page.subspan(start, entrySize);
}

// Does no bounds check of its own; parseBtPageTrailer has compared the page size beforehand.
std::uint16_t readCount(std::span<const std::uint8_t> page, std::uint32_t pos, unsigned width) {
    return width == 1 ? page[pos] : loadLe<std::uint16_t>(page.data() + pos);
}

void storeCount(std::span<std::uint8_t> page, std::uint32_t pos, unsigned width, std::uint16_t v) {
    // One byte keeps only the low eight bits, so 256 would be stored as 0; counts must stay within
    // 255 in such layouts.
    if (width == 1)
        page[pos] = static_cast<std::uint8_t>(v);
    else
        storeLe<std::uint16_t>(page, pos, v);
}

}  // namespace

Expected<BtPageTrailer> parseBtPageTrailer(const Layout& layout, std::span<const std::uint8_t> page,
                                           std::uint64_t fileOffset) {
    const auto& p = layout.page;
    // The offsets in layout.page count from the start of the page, not of its trailer, so the
    // whole page is needed.
    if (page.size() < p.size)
        return ParseError{ErrorCode::ShortBuffer, fileOffset, p.size, page.size()};
    BtPageTrailer t;
    t.cEnt = readCount(page, p.cEnt, p.countWidth);
    t.cEntMax = readCount(page, p.cEntMax, p.countWidth);
    t.cbEnt = page[p.cbEnt];
    t.cLevel = page[p.cLevel];
    t.ptype = page[p.ptype];
    // Both copies of the type are handed out as read, which leaves comparing them to the caller.
    t.ptypeRepeat = page[p.ptype + 1];
    t.wSig = loadLe<std::uint16_t>(page.data() + p.wSig);
    t.dwCrc = loadLe<std::uint32_t>(page.data() + p.dwCrc);
    t.bid = layout.idWidth == 4 ? loadLe<std::uint32_t>(page.data() + p.bid)
                                : loadLe<std::uint64_t>(page.data() + p.bid);
    return t;
}

Expected<BtEntry> parseBtEntry(const Layout& layout, std::span<const std::uint8_t> page,
                               std::uint32_t index, std::uint64_t fileOffset) {
    auto bytes = entryBytes(layout, page, index, layout.btEntrySize, fileOffset);
    if (!bytes)
        return bytes.error();
    // The cursor gets the entry's own file offset, the page's plus index times entry size, so that
    // an error points at the entry.
    FieldCursor c(*bytes, fileOffset + std::uint64_t{index} * layout.btEntrySize);
    BtEntry e;
    e.btkey = c.uintle(layout.idWidth);
    e.bid = c.uintle(layout.idWidth);
    e.ib = c.uintle(layout.idWidth);
    // The reads above go unchecked one by one; this single test covers them all before the entry
    // is handed out.
    if (!c.ok())
        return c.error();
    return e;
}

Expected<BbtEntry> parseBbtEntry(const Layout& layout, std::span<const std::uint8_t> page,
                                 std::uint32_t index, std::uint64_t fileOffset) {
    auto bytes = entryBytes(layout, page, index, layout.bbtEntrySize, fileOffset);
    if (!bytes)
        return bytes.error();
    FieldCursor c(*bytes, fileOffset + std::uint64_t{index} * layout.bbtEntrySize);
    BbtEntry e;
    e.bid = c.uintle(layout.idWidth);
    e.ib = c.uintle(layout.idWidth);
    e.cb = c.u16le();
    // Must be read before cRef, as the cursor moves on field by field; skipping it in a 4 KB page
    // would make cRef take the inflated size.
    if (layout.trailer.cbInflated != 0)
        e.cbInflated = c.u16le();
    e.cRef = c.u16le();
    if (!c.ok())
        return c.error();
    return e;
}

Expected<NbtEntry> parseNbtEntry(const Layout& layout, std::span<const std::uint8_t> page,
                                 std::uint32_t index, std::uint64_t fileOffset) {
    auto bytes = entryBytes(layout, page, index, layout.nbtEntrySize, fileOffset);
    if (!bytes)
        return bytes.error();
    FieldCursor c(*bytes, fileOffset + std::uint64_t{index} * layout.nbtEntrySize);
    NbtEntry e;
    e.nid = c.uintle(layout.idWidth);  // the Unicode layout reads the nid as 8 bytes
    e.bidData = c.uintle(layout.idWidth);
    e.bidSub = c.uintle(layout.idWidth);
    // Four bytes in every layout, unlike the ids before it, which follow idWidth.
    e.nidParent = c.u32le();
    if (!c.ok())
        return c.error();
    return e;
}

void encodeBtEntry(const Layout& layout, std::span<std::uint8_t> page, std::uint32_t index,
                   const BtEntry& entry) {
    // Only the fields are written, here and in the other two entry encoders. Any remaining bytes
    // of a slot keep what the buffer held, so start from a zeroed page.
    auto slot = entrySlot(layout, page, index, layout.btEntrySize);
    const unsigned w = layout.idWidth;
    storeIdLe(slot, 0, w, entry.btkey);
    storeIdLe(slot, w, w, entry.bid);
    storeIdLe(slot, 2 * w, w, entry.ib);
}

void encodeBbtEntry(const Layout& layout, std::span<std::uint8_t> page, std::uint32_t index,
                    const BbtEntry& entry) {
    auto slot = entrySlot(layout, page, index, layout.bbtEntrySize);
    const unsigned w = layout.idWidth;
    storeIdLe(slot, 0, w, entry.bid);
    storeIdLe(slot, w, w, entry.ib);
    storeLe<std::uint16_t>(slot, 2 * w, entry.cb);
    // Moves cRef along when the inflated size is present: with 8-byte ids cRef lies at 18 without
    // it and at 20 with it.
    const unsigned inflated = layout.trailer.cbInflated != 0 ? 2 : 0;
    if (inflated)
        storeLe<std::uint16_t>(slot, 2 * w + 2, entry.cbInflated);
    storeLe<std::uint16_t>(slot, 2 * w + 2 + inflated, entry.cRef);
}

void encodeNbtEntry(const Layout& layout, std::span<std::uint8_t> page, std::uint32_t index,
                    const NbtEntry& entry) {
    auto slot = entrySlot(layout, page, index, layout.nbtEntrySize);
    const unsigned w = layout.idWidth;
    storeIdLe(slot, 0, w, entry.nid);
    storeIdLe(slot, w, w, entry.bidData);
    storeIdLe(slot, 2 * w, w, entry.bidSub);
    storeLe<std::uint32_t>(slot, 3 * w, entry.nidParent);
}

void encodeBtPageTrailer(const Layout& layout, std::span<std::uint8_t> page,
                         const BtPageTrailer& trailer) {
    const auto& p = layout.page;
    if (page.size() < p.size)
        std::abort();
    // Unlike encodeBlockTrailer, this clears nothing first; page bytes outside the named fields
    // stay as they are.
    storeCount(page, p.cEnt, p.countWidth, trailer.cEnt);
    storeCount(page, p.cEntMax, p.countWidth, trailer.cEntMax);
    page[p.cbEnt] = trailer.cbEnt;
    page[p.cLevel] = trailer.cLevel;
    page[p.ptype] = trailer.ptype;
    page[p.ptype + 1] = trailer.ptypeRepeat;
    storeLe<std::uint16_t>(page, p.wSig, trailer.wSig);
    storeLe<std::uint32_t>(page, p.dwCrc, trailer.dwCrc);
    storeIdLe(page, p.bid, layout.idWidth, trailer.bid);
}

// Takes the trailer by value, so the computed wSig and dwCrc reach the page but not the caller's
// copy. The incoming values of those two fields do not matter, since both are replaced before the
// final write.
void finishBtPage(const Layout& layout, std::span<std::uint8_t> page, std::uint64_t ib,
                  BtPageTrailer trailer) {
    encodeBtPageTrailer(layout, page, trailer);  // the counts are inside the covered range
    trailer.wSig = ComputeSig(ib, trailer.bid);
    trailer.dwCrc = ComputePstCrc(page.first(layout.page.crcCovered));
    // The second write puts the finished signature and CRC in place. It stores the same counts,
    // sizes and level again, so the bytes the CRC was taken over do not change.
    encodeBtPageTrailer(layout, page, trailer);
}

}  // namespace velmarq::pst
