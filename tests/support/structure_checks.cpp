#include "tests/support/structure_checks.h"

#include "pst/core/checked_math.h"
#include "pst/ndb/crc.h"

namespace velmarq::test {

PageCheck checkPage(const pst::Layout& layout, std::span<const std::uint8_t> file,
                    std::uint64_t ib) {
    PageCheck out;
    if (!pst::rangeFits(ib, layout.page.size, file.size()))
        return out;
    const auto page = file.subspan(ib, layout.page.size);
    auto trailer = pst::parseBtPageTrailer(layout, page, ib);
    if (!trailer)
        return out;
    out.present = true;
    out.trailer = *trailer;
    out.sigMatches = trailer->wSig == pst::ComputeSig(ib, trailer->bid);
    out.crcMatches = trailer->dwCrc == pst::ComputePstCrc(page.first(layout.page.crcCovered));
    return out;
}

BlockCheck checkBlock(const pst::Layout& layout, std::span<const std::uint8_t> file,
                      std::uint64_t ib, std::uint32_t cb) {
    BlockCheck out;
    const std::uint64_t span = layout.blockSpan(cb);
    if (!pst::rangeFits(ib, span, file.size()))
        return out;
    out.trailerIb = ib + span - layout.trailer.size;
    auto trailer = pst::parseBlockTrailer(layout, file.subspan(out.trailerIb, layout.trailer.size),
                                          out.trailerIb);
    if (!trailer)
        return out;
    out.present = true;
    out.trailer = *trailer;
    out.stored = file.subspan(ib, cb);
    out.plausible = pst::isPlausibleTrailer(layout, *trailer) && trailer->cb == cb;
    out.startMatches = pst::AlignBlockStart(layout, out.trailerIb, trailer->cb) == ib;
    out.sigMatches = trailer->wSig == pst::ComputeSig(ib, trailer->bid);
    out.crcMatches = trailer->dwCrc == pst::ComputePstCrc(out.stored);
    return out;
}

}  // namespace velmarq::test
