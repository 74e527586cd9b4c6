#include "pst/index/tree_index.h"

namespace velmarq::pst {

void PstTreeIndex::reset() {
    PstIndex::reset();
    bBbtLeafDepth = bNbtLeafDepth = kDepthUnknown;
    ibBbtRoot = ibNbtRoot = 0;
    bBbtLeafSeen = bNbtLeafSeen = false;
}

}  // namespace velmarq::pst
