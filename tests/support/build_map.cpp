#include "tests/support/build_map.h"

#include <cstdio>
#include <cstdlib>

namespace velmarq::test {

void fixtureMisuse(const char* what) {
    std::fprintf(stderr, "fixture builder misuse: %s\n", what);
    std::abort();
}

const PlacedBlock& BuildMap::block(std::uint64_t bid) const {
    for (const auto& b : blocks)
        if (b.bid == bid)
            return b;
    fixtureMisuse("no block with that id was added");
}

const PlacedPage& BuildMap::root(BTree tree) const {
    const std::size_t index = tree == BTree::Block ? bbtRoot : nbtRoot;
    if (index >= pages.size())
        fixtureMisuse("the file has not been built");
    return pages[index];
}

std::vector<const PlacedPage*> BuildMap::pagesAt(BTree tree, std::uint8_t cLevel) const {
    std::vector<const PlacedPage*> out;
    for (const auto& page : pages)
        if (page.tree == tree && page.cLevel == cLevel)
            out.push_back(&page);
    return out;
}

std::uint64_t BuildMap::trailerIb(const PlacedBlock& block) const {
    return block.ib + block.span - layout->trailer.size;
}

}  // namespace velmarq::test
