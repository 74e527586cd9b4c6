// What the LTP tests share: the variants every behaviour is checked in (each layout, each kind
// of index) and short ways to write the cells they expect.
#pragma once

#include <string>
#include <vector>

#include "pst/ndb/layout.h"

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

}  // namespace velmarq::test
