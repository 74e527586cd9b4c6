#include <algorithm>
#include <limits>

#include "pst/core/endian.h"
#include "pst/ndb/bt_page.h"
#include "tests/support/probes/probes.h"

namespace velmarq::test {

namespace {

using pst::Layout;

enum class EntryKind { Bt, Bbt, Nbt };
constexpr EntryKind kEntryKinds[] = {EntryKind::Bt, EntryKind::Bbt, EntryKind::Nbt};

std::uint32_t entrySize(const Layout& layout, EntryKind kind) {
    switch (kind) {
        case EntryKind::Bt:
            return layout.btEntrySize;
        case EntryKind::Bbt:
            return layout.bbtEntrySize;
        case EntryKind::Nbt:
            break;
    }
    return layout.nbtEntrySize;
}

// The first field of the entry as the parser of its kind reads it; every kind starts with an id.
pst::Expected<std::uint64_t> parseFirstField(const Layout& layout, EntryKind kind,
                                             std::span<const std::uint8_t> page,
                                             std::uint32_t index, std::uint64_t fileOffset) {
    switch (kind) {
        case EntryKind::Bt:
            if (auto e = pst::parseBtEntry(layout, page, index, fileOffset))
                return e->btkey;
            else
                return e.error();
        case EntryKind::Bbt:
            if (auto e = pst::parseBbtEntry(layout, page, index, fileOffset))
                return e->bid;
            else
                return e.error();
        case EntryKind::Nbt:
            break;
    }
    if (auto e = pst::parseNbtEntry(layout, page, index, fileOffset))
        return e->nid;
    else
        return e.error();
}

// An entry parses exactly when it lies inside the entry area of the bytes at hand, and then it
// holds the bytes found there: a parsed entry never comes from outside the page.
void probeEntry(const Layout& layout, EntryKind kind, std::span<const std::uint8_t> page,
                std::uint64_t fileOffset, std::uint32_t index, ProbeReport& report) {
    const char* scope = pst::layoutName(layout.kind);
    const std::uint64_t size = entrySize(layout, kind);
    const std::uint64_t start = std::uint64_t{index} * size;
    const std::uint64_t area = std::min<std::uint64_t>(layout.page.entriesEnd, page.size());
    const auto first = parseFirstField(layout, kind, page, index, fileOffset);
    auto what = [&] {
        return "entry " + std::to_string(index) + " of size " + std::to_string(size);
    };
    if (start + size > area) {
        if (!failedWith(first, pst::ErrorCode::OutOfRange))
            report.fail(scope, what() + " outside the page " + outcomeText(first), fileOffset);
        return;
    }
    if (!first) {
        report.fail(scope, what() + " inside the page " + outcomeText(first), fileOffset + start);
        return;
    }
    const std::uint64_t found = layout.idWidth == 4
                                    ? pst::loadLe<std::uint32_t>(page.data() + start)
                                    : pst::loadLe<std::uint64_t>(page.data() + start);
    if (*first != found)
        report.fail(scope, what() + " read from the wrong place", fileOffset + start);
}

// A page cut short by the end of the file: its trailer is refused, its entries are bounded by
// the bytes there are.
void probeShortPage(const Layout& layout, std::span<const std::uint8_t> page,
                    std::uint64_t fileOffset, ProbeReport& report) {
    const auto trailer = pst::parseBtPageTrailer(layout, page, fileOffset);
    if (!failedWith(trailer, pst::ErrorCode::ShortBuffer))
        report.fail(pst::layoutName(layout.kind),
                    "a page of " + std::to_string(page.size()) + " bytes " + outcomeText(trailer),
                    fileOffset);
    for (EntryKind kind : kEntryKinds) {
        const auto fitting = static_cast<std::uint32_t>(page.size() / entrySize(layout, kind));
        for (std::uint32_t index : {0u, fitting > 0 ? fitting - 1 : 0u, fitting})
            probeEntry(layout, kind, page, fileOffset, index, report);
    }
}

void probeWholePage(const Layout& layout, std::span<const std::uint8_t> page,
                    std::uint64_t fileOffset, ProbeReport& report) {
    const char* scope = pst::layoutName(layout.kind);
    const auto trailer = pst::parseBtPageTrailer(layout, page, fileOffset);
    if (!trailer) {
        report.fail(scope, "a whole page refused: " + trailer.error().describe(), fileOffset);
        return;
    }
    if (layout.page.countWidth == 1 && (trailer->cEnt > 0xFF || trailer->cEntMax > 0xFF))
        report.fail(scope, "a one-byte count above 255", fileOffset + layout.page.cEnt);

    // The kind of entry the page says it holds; a page of no B-tree type is read as a leaf of
    // the node tree, as a scanner might.
    const EntryKind kind = trailer->cLevel > 0                ? EntryKind::Bt
                           : trailer->ptype == pst::kPtypeBbt ? EntryKind::Bbt
                                                              : EntryKind::Nbt;
    const std::uint32_t size = entrySize(layout, kind);
    const std::uint32_t room = layout.page.entriesEnd / size;
    if (trailer->cbEnt == size && trailer->cEnt <= room)
        for (std::uint32_t i = 0; i < trailer->cEnt; ++i)
            probeEntry(layout, kind, page, fileOffset, i, report);
    // Whatever the counts say, the bounds hold.
    for (std::uint32_t index :
         {std::uint32_t{trailer->cEnt}, room, std::numeric_limits<std::uint32_t>::max()})
        probeEntry(layout, kind, page, fileOffset, index, report);
}

}  // namespace

void probeBtPages(const ProbeInput& input, ProbeReport& report) {
    const auto bytes = input.bytes;
    for (const Layout* layout : everyLayout()) {
        const std::uint64_t pageSize = layout->page.size;
        forEachWindow(input, 0, pageSize, pageSize, [&](std::uint64_t at) {
            // Exactly the page's bytes: a read past them is then a read past the span.
            const auto page = bytes.subspan(at, std::min(pageSize, bytes.size() - at));
            if (page.size() < pageSize)
                probeShortPage(*layout, page, at, report);
            else
                probeWholePage(*layout, page, at, report);
        });
    }
}

}  // namespace velmarq::test
