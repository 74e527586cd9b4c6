// Where the fixture builder put every block and B-tree page of a synthetic PST file, so that a test
// can find, check or damage one chosen structure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "pst/ndb/layout.h"

namespace velmarq::test {

enum class BlockKind : std::uint8_t {
    Data,        // encoded with the file's method
    Compressed,  // a zlib stream, stored unencoded
    XBlock,      // internal: lists data blocks
    XXBlock,     // internal: lists XBLOCKs
    Raw,         // bytes and id exactly as a test gave them
};

enum class BTree : std::uint8_t { Block, Node };

struct PlacedBlock {
    std::uint64_t bid = 0;
    std::uint64_t ib = 0;    // where its data starts
    std::uint32_t cb = 0;    // stored bytes: the trailer's cb and the block tree's cb
    std::uint64_t span = 0;  // data, padding and trailer
    BlockKind kind = BlockKind::Data;
    // What a reader must get back: the bytes before encoding or compression; the stored bytes of
    // internal and raw blocks.
    std::vector<std::uint8_t> plain;
};

inline constexpr std::size_t kNoPage = std::numeric_limits<std::size_t>::max();

struct PlacedPage {
    std::uint64_t bid = 0;
    std::uint64_t ib = 0;
    BTree tree = BTree::Block;
    std::uint8_t cLevel = 0;            // 0: a leaf
    std::vector<std::uint64_t> keys;    // per entry: the bid or nid of a leaf entry, else btkey
    std::vector<std::size_t> children;  // intermediate pages: the page of each entry (in pages)
    std::size_t parent = kNoPage;       // kNoPage for a root
};

struct BuildMap {
    const pst::Layout* layout = nullptr;
    pst::CryptMethod cryptMethod = pst::NDB_CRYPT_NONE;
    std::uint64_t fileSize = 0;
    std::vector<PlacedBlock> blocks;  // in file order
    std::vector<PlacedPage> pages;    // in file order
    std::size_t bbtRoot = kNoPage;    // index into pages
    std::size_t nbtRoot = kNoPage;

    // The first block placed with that id; a test asking for an id it never added fails.
    const PlacedBlock& block(std::uint64_t bid) const;
    const PlacedPage& root(BTree tree) const;
    // The pages of one tree at one level, in file order (for leaves: in key order).
    std::vector<const PlacedPage*> pagesAt(BTree tree, std::uint8_t cLevel) const;
    // Where a block's trailer starts.
    std::uint64_t trailerIb(const PlacedBlock& block) const;
};

// A test that asks the builder or the damage helpers for something impossible (a block too large
// for the layout, an unknown id, an offset off its alignment) stops here with the reason.
[[noreturn]] void fixtureMisuse(const char* what);

}  // namespace velmarq::test
