#include "tests/support/live_btree.h"

#include <set>

#include "pst/ndb/header.h"

namespace velmarq::test {

namespace {

constexpr int kMaxDepth = 8;

void walk(const pst::Layout& layout, std::span<const std::uint8_t> file, std::uint64_t ib,
          std::uint8_t ptype, int depth, std::set<std::uint64_t>& seen, LiveTrees& out) {
    if (depth > kMaxDepth || !seen.insert(ib).second || ib > file.size() ||
        file.size() - ib < layout.page.size) {
        out.complete = false;
        return;
    }
    const auto page = file.subspan(ib, layout.page.size);
    auto t = pst::parseBtPageTrailer(layout, page, ib);
    if (!t || t->ptype != ptype) {
        out.complete = false;
        return;
    }
    for (std::uint32_t i = 0; i < t->cEnt; ++i) {
        if (t->cLevel > 0) {
            auto e = pst::parseBtEntry(layout, page, i, ib);
            if (!e)
                break;
            walk(layout, file, e->ib, ptype, depth + 1, seen, out);
        } else if (ptype == pst::kPtypeNbt) {
            auto e = pst::parseNbtEntry(layout, page, i, ib);
            if (!e)
                break;
            out.nodes.push_back(*e);
        } else {
            auto e = pst::parseBbtEntry(layout, page, i, ib);
            if (!e)
                break;
            out.blocks.push_back(*e);
        }
    }
}

}  // namespace

LiveTrees readLiveTrees(const pst::Layout& layout, std::span<const std::uint8_t> file) {
    LiveTrees out;
    auto header = pst::parseHeader(layout, file);
    if (!header) {
        out.complete = false;
        return out;
    }
    std::set<std::uint64_t> seen;
    walk(layout, file, header->nbtRootIb, pst::kPtypeNbt, 0, seen, out);
    walk(layout, file, header->bbtRootIb, pst::kPtypeBbt, 0, seen, out);
    return out;
}

}  // namespace velmarq::test
