#include "pst/scan/live_leaf_pages.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "pst/ndb/block_reader.h"
#include "pst/ndb/bt_page.h"
#include "pst/ndb/header.h"

namespace velmarq::pst {

namespace {

// Pages are split when full, so 32 levels hold more entries than any file has ids for.
constexpr std::uint8_t kMaxLevel = 32;

bool onPageGrid(const Layout& layout, std::uint64_t ib, std::uint64_t fileSize) {
    return ib != 0 && ib % layout.page.size == 0 && ib <= fileSize &&
           fileSize - ib >= layout.page.size;
}

}  // namespace

std::unordered_set<std::uint64_t> NodeTreeLeafPages(platform::SourceFile& file,
                                                    const Layout& layout) {
    std::unordered_set<std::uint64_t> leaves;
    std::vector<std::uint8_t> headerBytes(kHeaderReadSize);  // zeros past the end of a short file
    file.readAt(0, headerBytes);
    const auto header = parseHeader(layout, headerBytes);
    const std::uint64_t fileSize = file.size();
    if (!header || !onPageGrid(layout, header->nbtRootIb, fileSize))
        return leaves;

    std::unordered_set<std::uint64_t> walked;
    // A page to read, with the level its parent gave it (kMaxLevel + 1 for the root: unknown).
    std::vector<std::pair<std::uint64_t, unsigned>> pending{{header->nbtRootIb, kMaxLevel + 1}};
    while (!pending.empty()) {
        const auto [ib, levelAbove] = pending.back();
        pending.pop_back();
        if (!walked.insert(ib).second)
            continue;
        const std::vector<std::uint8_t> page = ReadPstBlock64(file, ib, layout.page.size);
        const auto trailer = parseBtPageTrailer(layout, page, ib);
        if (!trailer || trailer->ptype != kPtypeNbt || trailer->ptypeRepeat != kPtypeNbt)
            continue;
        if (trailer->cLevel == 0) {
            leaves.insert(ib);
            continue;
        }
        // Levels fall by one from a page to its children.
        if (trailer->cLevel > kMaxLevel || trailer->cLevel >= levelAbove ||
            trailer->cbEnt != layout.btEntrySize)
            continue;
        const std::uint32_t count = std::min<std::uint32_t>(trailer->cEnt, layout.btEntryMax);
        for (std::uint32_t i = 0; i < count; ++i) {
            const auto entry = parseBtEntry(layout, page, i, ib);
            if (!entry || !onPageGrid(layout, entry->ib, fileSize))
                continue;
            if (trailer->cLevel == 1)
                leaves.insert(entry->ib);
            else
                pending.emplace_back(entry->ib, trailer->cLevel);
        }
    }
    return leaves;
}

}  // namespace velmarq::pst
