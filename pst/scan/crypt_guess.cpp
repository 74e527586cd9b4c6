#include "pst/scan/crypt_guess.h"

#include <array>
#include <vector>

#include "pst/core/endian.h"
#include "pst/ndb/crypt.h"

namespace velmarq::pst {

namespace {

// Bytes 2-3, 4-5 and 12-13 of a heap-on-node header: signature and client, the user root hid and
// the first allocation's offset, as they read unencoded and permuted.
struct HeapShape {
    std::array<std::uint8_t, 6> bytes;
};
constexpr HeapShape kPlainShapes[] = {
    {{0xEC, 0xBC, 0x20, 0x00, 0xB5, 0x02}},  // property context
    {{0xEC, 0x7C, 0x40, 0x00, 0xB5, 0x04}},  // table context
};
constexpr HeapShape kPermutedShapes[] = {
    {{0xFF, 0x93, 0x4C, 0x41, 0xA6, 0x13}},
    {{0xFF, 0x1C, 0xAA, 0x41, 0xA6, 0xA8}},
};
constexpr std::size_t kShapeEnd = 14;  // the last byte tested is byte 13

bool matches(const std::uint8_t* b, const HeapShape& s) {
    return b[2] == s.bytes[0] && b[3] == s.bytes[1] && b[4] == s.bytes[2] && b[5] == s.bytes[3] &&
           b[12] == s.bytes[4] && b[13] == s.bytes[5];
}

template <std::size_t N>
bool matchesAny(const std::uint8_t* b, const HeapShape (&shapes)[N]) {
    for (const auto& s : shapes)
        if (matches(b, s))
            return true;
    return false;
}

}  // namespace

CryptMethod GuessCryptMethod(const PstIndex& index, platform::SourceFile& file) {
    const NodeTree& tree = index.nodes();
    int plain = 0, permuted = 0, cyclic = 0, total = 0;

    // Pass over leading top-level records that have neither data nor children.
    NodeIndex at = tree.first();
    while (at != kNoNode && tree[at].dataBlock == kNoBlock && tree[at].pFirstChild == kNoNode)
        at = tree[at].pNext;

    while (at != kNoNode && total < 5) {
        const NodeRecord& r = tree[at];
        if (r.dataBlock == kNoBlock && r.pFirstChild != kNoNode) {
            at = r.pFirstChild;  // a record without data is not tested; its first child is
            continue;
        }
        if (r.dataBlock != kNoBlock) {
            const BlockRef& block = index.block(r.dataBlock);
            std::array<std::uint8_t, 16> head{};
            file.readAt(block.ib, head);
            if (matchesAny(head.data(), kPlainShapes)) {
                ++plain, ++total;
            } else if (matchesAny(head.data(), kPermutedShapes)) {
                ++permuted, ++total;
            } else if (block.cb >= kShapeEnd) {
                std::vector<std::uint8_t> bytes(block.cb);
                file.readAt(block.ib, bytes);
                DecodeCyclic(bytes, static_cast<std::uint32_t>(block.bid));
                if (matchesAny(bytes.data(), kPlainShapes))
                    ++cyclic, ++total;
            }
        }
        // Move on: next sibling, or the next sibling of the nearest ancestor that has one.
        // Children of records with data are never visited.
        NodeIndex next = kNoNode;
        for (NodeIndex up = at; up != kNoNode && next == kNoNode; up = tree[up].pParent)
            next = tree[up].pNext;
        at = next;
    }
    // Compressed blocks (4 KB files) hold their bytes unencoded whatever the file's encoding, so
    // they show none; where no block shows one, the header's own word is all there is.
    if (total == 0) {
        std::array<std::uint8_t, 1> word{};
        file.readAt(index.layout().header.cryptMethod, word);
        return word[0] <= NDB_CRYPT_CYCLIC ? word[0] : NDB_CRYPT_NONE;
    }
    if (plain > permuted && plain > cyclic)
        return NDB_CRYPT_NONE;
    if (permuted > plain && permuted > cyclic)
        return NDB_CRYPT_PERMUTE;
    if (cyclic > plain && cyclic > permuted)
        return NDB_CRYPT_CYCLIC;
    return NDB_CRYPT_NONE;
}

}  // namespace velmarq::pst
