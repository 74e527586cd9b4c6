// The "Advance Scan": reads the file the way its own B-trees describe it, from the roots the header
// names, tolerating damaged pages, and leaves what it found in a PstTreeIndex: the blocks the block
// B-tree's leaf pages name, in the order accepted, and a tree of the nodes its node B-tree's leaf
// pages name.
#pragma once

#include <cstdint>
#include <string>

#include "platform/scan_services.h"
#include "pst/index/tree_index.h"

namespace velmarq::pst {

struct TreeWalkReport {
    // Ok; Empty when the node tree gave nothing; OpenFailed (110); NotPst (121) without "!BDN";
    // Corrupt (216) when the header names no root (the index stays empty) or the block tree gave
    // no block (the nodes the node tree lists are kept, without blocks); Stopped, index emptied;
    // ReadFailed, index emptied, when a read of the file failed or found it shorter.
    platform::ScanOutcome outcome = platform::ScanOutcome::Empty;
    bool blockTreeWalked = false;  // false: not even a single leaf page at the root was walkable
    CryptMethod headerCryptMethod = NDB_CRYPT_NONE;  // bCryptMethod as the header gave it
    bool cryptMethodGuessed = false;      // it named no known encoding: the index holds a guess
    std::uint64_t orphansAtTopLevel = 0;  // records whose parent entry never appeared
    std::uint64_t pagesRead = 0;
    std::string readFailure;  // why a read of the file failed (outcome ReadFailed); else empty
};

// Fills the index (whose layout says how to read the file; it is emptied first). Progress: the
// main bar (0 to 500) steps once per leaf page of either tree and once after the block tree; the
// second bar (0 to 3) after the header, after the block tree and at the end.
TreeWalkReport BuildTreeIndex(const std::string& path, PstTreeIndex& index,
                              const platform::StopToken& stop, platform::ScanObserver* observer);

// The two walkers of the shell, one per file kind, over the one walk above.
struct CUnicodePstTreeWalker {
    static TreeWalkReport BuildTreeIndex(const std::string& path, PstTreeIndex& index,
                                         const platform::StopToken& stop,
                                         platform::ScanObserver* observer) {
        return pst::BuildTreeIndex(path, index, stop, observer);
    }
};
struct CAnsiPstTreeWalker : CUnicodePstTreeWalker {};

}  // namespace velmarq::pst
