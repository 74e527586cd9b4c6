// What the LTP tests share: the variants every behaviour is checked in (each layout, each kind
// of index) and short ways to write the cells they expect.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "pst/ltp/heap_parser.h"
#include "pst/ltp/heap_writer.h"
#include "pst/ltp/node_data.h"
#include "pst/ndb/layout.h"
#include "tests/ltp/fake_value_source.h"

namespace velmarq::test {

struct LtpVariant {
    const pst::Layout* layout;
    pst::CryptMethod crypt;
    bool treeIndex;
};

// ANSI, Unicode and Unicode 4 KB; permutation-encoded (as Outlook writes them) except 4 KB,
// which is cyclic; each over a scan index and a tree index.
inline std::vector<LtpVariant> ltpVariants() {
    std::vector<LtpVariant> out;
    for (const pst::Layout* l :
         {&pst::Layout::ansi(), &pst::Layout::unicode(), &pst::Layout::unicode4k()})
        for (bool tree : {false, true})
            out.push_back(
                {l, l->isUnicode4k() ? pst::NDB_CRYPT_CYCLIC : pst::NDB_CRYPT_PERMUTE, tree});
    return out;
}

inline std::string variantName(const LtpVariant& v) {
    return std::string(pst::layoutName(v.layout->kind)) +
           (v.treeIndex ? ", tree index" : ", scan index");
}

// The two node readers, which every behaviour is checked through.
using NodeReader = pst::Expected<pst::NodeProperties> (*)(pst::BlockReader&, pst::BlockHandle,
                                                          const pst::SubnodeList&,
                                                          const pst::DecodeOptions&, std::uint32_t);
inline const std::pair<const char*, NodeReader> kNodeReaders[] = {
    {"ReadNodeData", pst::ReadNodeData}, {"ReadHeapOnNode", pst::ReadHeapOnNode}};

// The heap parser alone over what a builder wrote, with sub-nodes from `values`.
inline pst::Expected<pst::NodeProperties> parseBuilt(const pst::HeapBuilder& heap,
                                                     FakeValueSource& values) {
    std::vector<pst::HeapPage> pages;
    for (auto& bytes : heap.pages())
        pages.push_back({bytes, 0});
    pst::WorkBudget budget(1 << 20);
    return pst::parseHeapNode(pages, values, {}, budget);
}

}  // namespace velmarq::test
