#include <algorithm>

#include "pst/ndb/block_trailer.h"
#include "tests/support/probes/probes.h"

namespace velmarq::test {

namespace {

using pst::Layout;

// What the scanners will build on: the data of a plausible trailer's block starts before the
// trailer, aligned, within one alignment unit of where cb says. (Plausibility does not bound cb by
// the layout: a Unicode trailer may claim up to 8180 bytes where a block holds 8176.)
void checkPlausibleBlock(const Layout& layout, const pst::BlockTrailer& trailer, std::uint64_t at,
                         ProbeReport& report) {
    const char* scope = pst::layoutName(layout.kind);
    const std::uint64_t start = pst::AlignBlockStart(layout, at, trailer.cb);
    const bool fits =
        start == 0 || (at - start >= trailer.cb &&
                       at - start < std::uint64_t{trailer.cb} + layout.blockAlignment);
    if (start > at || start % layout.blockAlignment != 0 || !fits)
        report.fail(scope, "block of cb " + hex(trailer.cb) + " placed at " + hex(start), at);
}

void probeTrailerAt(const Layout& layout, std::span<const std::uint8_t> bytes, std::uint64_t at,
                    ProbeReport& report) {
    const char* scope = pst::layoutName(layout.kind);
    const std::uint64_t size = layout.trailer.size;
    // Exactly the trailer's bytes, or fewer at the end of the file.
    const auto window = bytes.subspan(at, std::min<std::uint64_t>(size, bytes.size() - at));
    const auto trailer = pst::parseBlockTrailer(layout, window, at);
    if (window.size() < size) {
        if (!failedWith(trailer, pst::ErrorCode::ShortBuffer))
            report.fail(scope, "a cut trailer " + outcomeText(trailer), at);
        return;
    }
    if (!trailer) {
        report.fail(scope, "a whole trailer " + outcomeText(trailer), at);
        return;
    }
    if (!layout.isUnicode4k() && trailer->cbInflated != 0)
        report.fail(scope, "cbInflated outside the 4 KB layout", at);
    if (pst::isPlausibleTrailer(layout, *trailer))
        checkPlausibleBlock(layout, *trailer, at, report);
}

}  // namespace

void probeBlockTrailers(const ProbeInput& input, ProbeReport& report) {
    for (const Layout* layout : everyLayout())
        forEachWindow(input, layout->trailer.gridOffset, 16, layout->trailer.size,
                      [&](std::uint64_t at) { probeTrailerAt(*layout, input.bytes, at, report); });
}

}  // namespace velmarq::test
