#include "pst/index/pst_index.h"

#include <atomic>

namespace velmarq::pst {

namespace {
std::uint64_t nextGeneration() {
    static std::atomic<std::uint64_t> counter{0};
    return ++counter;
}
}  // namespace

PstIndex::PstIndex(const Layout& layout) : layout_(&layout), generation_(nextGeneration()) {}

void PstIndex::reset() {
    blocks_.clear();
    nodes_.clear();
    nameToIdMap_.reset();
    source_.reset();
    crypt_ = NDB_CRYPT_NONE;
    generation_ = nextGeneration();
}

}  // namespace velmarq::pst
