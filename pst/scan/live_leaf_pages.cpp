#include "pst/scan/live_leaf_pages.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "pst/index/block_table.h"
#include "pst/ndb/block_reader.h"
#include "pst/ndb/bt_page.h"

namespace velmarq::pst {

namespace {

// Pages are split when full, so 32 levels hold more entries than any file has ids for.
constexpr std::uint8_t kMaxLevel = 32;

bool onPageGrid(const Layout& layout, std::uint64_t ib, std::uint64_t fileSize) {
    return ib != 0 && ib % layout.page.size == 0 && ib <= fileSize &&
           fileSize - ib >= layout.page.size;
}

}  // namespace

std::optional<BbtEntry> FindInBlockTree(platform::SourceFile& file, const Layout& layout,
                                        std::uint64_t bbtRootIb, std::uint64_t bid) {
    const std::uint64_t fileSize = file.size();
    const std::uint64_t key = blockKey(bid);
    std::uint64_t ib = bbtRootIb;
    unsigned levelAbove = kMaxLevel + 1;
    while (onPageGrid(layout, ib, fileSize)) {
        const std::vector<std::uint8_t> page = ReadPstBlock64(file, ib, layout.page.size);
        const auto trailer = parseBtPageTrailer(layout, page, ib);
        // Levels fall by one from a page to its children, so the descent ends.
        if (!trailer || trailer->ptype != kPtypeBbt || trailer->cLevel >= levelAbove)
            return std::nullopt;
        const std::uint32_t max = trailer->cLevel == 0 ? layout.bbtLeafMax : layout.btEntryMax;
        const std::uint32_t count = std::min<std::uint32_t>(trailer->cEnt, max);
        if (trailer->cLevel == 0) {
            for (std::uint32_t i = 0; i < count; ++i)
                if (auto e = parseBbtEntry(layout, page, i, ib); e && blockKey(e->bid) == key)
                    return *e;
            return std::nullopt;
        }
        // The child whose first key is the last at or below the id.
        std::optional<std::uint64_t> child;
        for (std::uint32_t i = 0; i < count; ++i) {
            const auto e = parseBtEntry(layout, page, i, ib);
            if (!e || e->btkey > key)
                break;
            child = e->ib;
        }
        if (!child)
            return std::nullopt;
        levelAbove = trailer->cLevel;
        ib = *child;
    }
    return std::nullopt;
}

std::unordered_set<std::uint64_t> NodeTreeLeafPages(platform::SourceFile& file,
                                                    const Layout& layout) {
    std::unordered_set<std::uint64_t> leaves;
    const std::optional<PstHeader> header = ReadFileHeader(file, layout);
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
