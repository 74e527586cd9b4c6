// Turns the node-tree leaf entries the whole-file pass collected into the node tree of the scan
// index.
//
// Entries come from anywhere in the file, in any order and possibly in several copies of a page,
// so the tree is rebuilt from parent ids alone: a parent whose id sorts after its child's is added
// ahead, an entry whose data block was not found is dropped, and records whose parent cannot be
// found stay at the top level. A parent id of 0 means "no parent" everywhere.
//
// A stale leaf page may still hold an older entry of a node the live pages hold too, and a data
// block may lie in the file in several copies. Each entry and each copy of its block is a
// candidate, and only the best candidate of a node id becomes a record, so a node is listed (and
// saved) once: a data block whose CRC holds before one whose CRC fails, then the higher block id
// (ids only grow as a file is written, so it is the newer entry), then, among copies of one
// block, the one whose signature is that of its place (the others are leftovers where the block
// once stood, or zeroed bytes whose CRC is zero too), then, among entries that differ only in
// what their leaf pages say (a page left from before an item moved still names its old folder),
// the entry of a page the file's own node tree reaches, then the one of the newer page (the
// higher page id), then the one found first. The other candidates stay with the record as its
// other copies, those of pages the file's own tree reaches first, for a reader to try when the
// chosen copy cannot be read whole.
//
// A node added ahead as a parent is added again at its own turn, except below a record of its own
// id: when a folder and an item name each other as parent, the item added ahead already holds the
// folder, and a second record below the folder would list the item twice.
#pragma once

#include <cstdint>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/scan_services.h"
#include "platform/source_file.h"
#include "pst/index/scan_index.h"
#include "pst/ndb/bt_page.h"
#include "pst/scan/scan_pass.h"

namespace velmarq::pst {

// Blocks asked of the file's own block tree, a few page reads each: a bound on what a badly
// damaged file of millions of nodes costs.
inline constexpr std::size_t kMaxBlockTreeLookups = 1 << 16;

// The pass's findings, gathered in file order: blocks are filed in the index at once, leaf
// entries are kept (once each) for the tree.
class ScanCollector : public ScanFindingsSink {
  public:
    // liveLeafPages: the offsets of the leaf pages the file's own node tree reaches.
    explicit ScanCollector(PstScanIndex& index,
                           std::unordered_set<std::uint64_t> liveLeafPages = {})
        : index_(index), liveLeafPages_(std::move(liveLeafPages)) {}
    void take(ScanFindings&& findings) override;

    // True (and the entry ignored) when an identical entry was seen before; that one then keeps
    // the better of the two pages.
    bool AddNbtEntryUnique(const FoundEntry& found);

    // Blocks the kept entries name whose every accepted copy was taken on its CRC alone (none
    // stands where a writer put it): the block itself may have lost both proofs to damage, so the
    // file's own block tree is asked where it lies, and that place is filed as one more copy,
    // ranked below the others. Healthy files ask nothing. Call before the tree is built.
    // maxLookups bounds the blocks asked (tests lower it).
    void AddCopiesTheBlockTreeNames(platform::SourceFile& file,
                                    std::size_t maxLookups = kMaxBlockTreeLookups);

    // Builds the node tree into the index. The main bar steps once per 50 entries with a parent
    // and once per 40 parentless entries that give a record.
    void BuildScanNodeTree(platform::ScanObserver* observer);

    std::uint64_t pages() const { return pages_; }
    std::uint64_t entriesKept() const { return withParent_.size() + parentless_.size(); }

    // One entry kept for the tree, with what ranks the page it was read from.
    struct KeptEntry {
        NbtEntry entry;
        std::uint64_t pageBid = 0;
        bool pageLive = false;  // the file's own node tree reaches the page
    };

  private:
    struct EntryHash {
        std::size_t operator()(const NbtEntry& e) const;
    };
    struct EntryEqual {
        bool operator()(const NbtEntry& a, const NbtEntry& b) const;
    };

    void AddParentEntries(std::uint64_t nid);
    // Links the best-ranked record of the entries of one node id that have a data block.
    // False when none had one.
    bool AddScanNodes(std::span<const KeptEntry> sameNid);
    void AddParentlessNodes(platform::ScanObserver* observer);
    NodeRecord recordFor(const NbtEntry& entry) const;
    NodeIndex findParentCached(std::uint32_t nidParent);
    // True when record i, or a record above it, is one of nid.
    bool withinNode(NodeIndex i, std::uint64_t nid) const;

    PstScanIndex& index_;
    std::uint64_t pages_ = 0;
    std::unordered_set<std::uint64_t> liveLeafPages_;
    // Each entry seen, with where it is kept in withParent_ or parentless_.
    std::unordered_map<NbtEntry, std::size_t, EntryHash, EntryEqual> seenWithParent_,
        seenParentless_;
    // In the order found; sorted by nid (stably) when the tree is built.
    std::vector<KeptEntry> withParent_, parentless_;
    std::unordered_set<std::uint64_t> earlyParents_;
    // The record a tree search found first for each parent id; later children reuse it.
    std::unordered_map<std::uint64_t, NodeIndex> parentCache_;
};

}  // namespace velmarq::pst
