#include "tests/support/damage.h"

#include <algorithm>

#include "pst/core/checked_math.h"
#include "pst/core/endian.h"
#include "pst/ndb/block_trailer.h"

namespace velmarq::test {

namespace {

std::span<std::uint8_t> region(std::vector<std::uint8_t>& file, std::uint64_t offset,
                               std::uint64_t length) {
    if (!pst::rangeFits(offset, length, file.size()))
        fixtureMisuse("a region outside the file");
    return std::span<std::uint8_t>(file).subspan(offset, length);
}

// The bytes of a structure, with the patches applied.
std::vector<std::uint8_t> patchedCopy(std::vector<std::uint8_t>& file, std::uint64_t offset,
                                      std::uint64_t length, std::span<const Patch> patches) {
    const auto original = region(file, offset, length);
    std::vector<std::uint8_t> copy(original.begin(), original.end());
    for (const auto& patch : patches) {
        if (!pst::rangeFits(patch.offset, patch.bytes.size(), copy.size()))
            fixtureMisuse("a patch outside the copied structure");
        std::copy(patch.bytes.begin(), patch.bytes.end(), copy.begin() + patch.offset);
    }
    return copy;
}

void invertCrc(std::vector<std::uint8_t>& file, std::uint64_t at) {
    const auto bytes = region(file, at, 4);
    pst::storeLe<std::uint32_t>(bytes, 0, ~pst::loadLe<std::uint32_t>(bytes.data()));
}

template <class EncodeEntry>
void rewritePage(std::vector<std::uint8_t>& file, const BuildMap& map, const PlacedPage& page,
                 EncodeEntry encode) {
    encode(region(file, page.ib, map.layout->page.size));
    refinishPage(file, map, page.ib);
}

}  // namespace

void zeroRange(std::vector<std::uint8_t>& file, std::uint64_t offset, std::uint64_t length) {
    const auto bytes = region(file, offset, length);
    std::fill(bytes.begin(), bytes.end(), std::uint8_t{0});
}

void overwrite(std::vector<std::uint8_t>& file, std::uint64_t offset,
               std::span<const std::uint8_t> bytes) {
    const auto end = pst::checkedAdd(offset, bytes.size());
    if (!end)
        fixtureMisuse("an overwrite past 2^64");
    if (*end > file.size())
        file.resize(*end);
    std::copy(bytes.begin(), bytes.end(), file.begin() + static_cast<std::ptrdiff_t>(offset));
}

void truncateFile(std::vector<std::uint8_t>& file, std::uint64_t size) {
    if (size > file.size())
        fixtureMisuse("truncating to more than the file holds");
    file.resize(size);
}

void refinishPage(std::vector<std::uint8_t>& file, const BuildMap& map, std::uint64_t ib) {
    const pst::Layout& layout = *map.layout;
    const auto page = region(file, ib, layout.page.size);
    pst::finishBtPage(layout, page, ib, pst::parseBtPageTrailer(layout, page, ib).value());
}

void refinishBlock(std::vector<std::uint8_t>& file, const BuildMap& map, const PlacedBlock& block,
                   std::uint64_t ib) {
    const pst::Layout& layout = *map.layout;
    const auto out = region(file, ib, block.span);
    const auto trailer = pst::parseBlockTrailer(
                             layout, out.subspan(block.span - layout.trailer.size), ib + block.span)
                             .value();
    // encodeBlock lays out the whole span anew, so its input must not alias it.
    const std::vector<std::uint8_t> data(out.begin(), out.begin() + block.cb);
    pst::encodeBlock(layout, ib, trailer.bid, data, out, trailer.cbInflated);
}

void plantCopy(std::vector<std::uint8_t>& file, const BuildMap& map, const PlacedPage& page,
               std::uint64_t ib, std::span<const Patch> patches, CopyTrailer trailer) {
    const std::uint32_t size = map.layout->page.size;
    if (ib % size != 0)
        fixtureMisuse("pages start at multiples of the page size");
    overwrite(file, ib, patchedCopy(file, page.ib, size, patches));
    if (trailer == CopyTrailer::Refreshed)
        refinishPage(file, map, ib);
}

void plantCopy(std::vector<std::uint8_t>& file, const BuildMap& map, const PlacedBlock& block,
               std::uint64_t ib, std::span<const Patch> patches, CopyTrailer trailer) {
    if (ib % map.layout->blockAlignment != 0)
        fixtureMisuse("blocks start at multiples of the block alignment");
    overwrite(file, ib, patchedCopy(file, block.ib, block.span, patches));
    if (trailer == CopyTrailer::Refreshed)
        refinishBlock(file, map, block, ib);
}

void rewriteEntry(std::vector<std::uint8_t>& file, const BuildMap& map, const PlacedPage& page,
                  std::uint32_t index, const pst::BtEntry& entry) {
    rewritePage(file, map, page,
                [&](auto bytes) { pst::encodeBtEntry(*map.layout, bytes, index, entry); });
}

void rewriteEntry(std::vector<std::uint8_t>& file, const BuildMap& map, const PlacedPage& page,
                  std::uint32_t index, const pst::BbtEntry& entry) {
    rewritePage(file, map, page,
                [&](auto bytes) { pst::encodeBbtEntry(*map.layout, bytes, index, entry); });
}

void rewriteEntry(std::vector<std::uint8_t>& file, const BuildMap& map, const PlacedPage& page,
                  std::uint32_t index, const pst::NbtEntry& entry) {
    rewritePage(file, map, page,
                [&](auto bytes) { pst::encodeNbtEntry(*map.layout, bytes, index, entry); });
}

void appendEntry(std::vector<std::uint8_t>& file, const BuildMap& map, const PlacedPage& page,
                 std::uint64_t key, std::uint64_t ib) {
    // The entry's own bid is not read by any walker: a recognisable value will do.
    constexpr std::uint64_t kAnyPageBid = 0x7FFF0;
    rewriteEntry(file, map, page, static_cast<std::uint32_t>(page.keys.size()),
                 pst::BtEntry{key, kAnyPageBid, ib});
}

void corruptCrc(std::vector<std::uint8_t>& file, const BuildMap& map, const PlacedPage& page) {
    invertCrc(file, page.ib + map.layout->page.dwCrc);
}

void corruptCrc(std::vector<std::uint8_t>& file, const BuildMap& map, const PlacedBlock& block) {
    invertCrc(file, map.trailerIb(block) + map.layout->trailer.dwCrc);
}

}  // namespace velmarq::test
