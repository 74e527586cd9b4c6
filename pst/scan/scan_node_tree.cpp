#include "pst/scan/scan_node_tree.h"

#include <algorithm>

#include "pst/core/checked_math.h"
#include "pst/ndb/block_reader.h"
#include "pst/scan/live_leaf_pages.h"

namespace velmarq::pst {

namespace {

constexpr std::uint64_t kStepEntriesWithParent = 50;
constexpr std::uint64_t kStepParentlessEntries = 40;
// Other copies kept per record: enough for the stale pages and leftover blocks a file holds of one
// node, few enough that a damaged file repeating one entry cannot make every read try hundreds.
constexpr std::size_t kMaxOtherCopies = 8;

using KeptEntry = ScanCollector::KeptEntry;

void sortByNid(std::vector<KeptEntry>& entries) {
    std::stable_sort(entries.begin(), entries.end(), [](const KeptEntry& a, const KeptEntry& b) {
        return a.entry.nid < b.entry.nid;
    });
}

// One past the last entry with the nid of entries[from], in entries sorted by nid.
std::size_t endOfNid(const std::vector<KeptEntry>& entries, std::size_t from) {
    std::size_t end = from + 1;
    while (end < entries.size() && entries[end].entry.nid == entries[from].entry.nid)
        ++end;
    return end;
}

// A page the file's own tree reaches, then the newer page.
bool pageOutranks(const KeptEntry& a, const KeptEntry& b) {
    if (a.pageLive != b.pageLive)
        return a.pageLive;
    return a.pageBid > b.pageBid;
}

// A candidate record of a node with what ranks it among the candidates of its node id.
struct RankedRecord {
    NodeRecord record;
    bool crcHolds = true;
    std::uint64_t bidKey = 0;
    bool sigHolds = true;
    const KeptEntry* from = nullptr;
};

bool outranks(const RankedRecord& a, const RankedRecord& b) {
    if (a.crcHolds != b.crcHolds)
        return a.crcHolds;
    if (a.bidKey != b.bidKey)
        return a.bidKey > b.bidKey;
    if (a.sigHolds != b.sigHolds)
        return a.sigHolds;
    return pageOutranks(*a.from, *b.from);
}

// The candidates other than the best, as copies to try: those read from a page the file's own
// tree reaches first, each in rank order; one copy per pair of blocks.
std::vector<NodeCopy> otherCopiesOf(std::vector<RankedRecord>& ranked, const RankedRecord& best) {
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const RankedRecord& a, const RankedRecord& b) {
                         if (a.from->pageLive != b.from->pageLive)
                             return a.from->pageLive;
                         return outranks(a, b);
                     });
    const NodeCopy chosen{best.record.dataBlock, best.record.subnodeBlock};
    std::vector<NodeCopy> copies;
    for (const RankedRecord& r : ranked) {
        const NodeCopy copy{r.record.dataBlock, r.record.subnodeBlock};
        if (copy == chosen || std::find(copies.begin(), copies.end(), copy) != copies.end())
            continue;
        copies.push_back(copy);
        if (copies.size() == kMaxOtherCopies)
            break;
    }
    return copies;
}

}  // namespace

std::size_t ScanCollector::EntryHash::operator()(const NbtEntry& e) const {
    std::uint64_t h = e.nid * 0x9E3779B97F4A7C15ull;
    h ^= e.bidData + 0x7F4A7C159E3779B9ull + (h << 6) + (h >> 2);
    h ^= e.bidSub + 0x94D049BB133111EBull + (h << 6) + (h >> 2);
    h ^= e.nidParent + (h << 6) + (h >> 2);
    return static_cast<std::size_t>(h);
}

bool ScanCollector::EntryEqual::operator()(const NbtEntry& a, const NbtEntry& b) const {
    return a.nid == b.nid && a.bidData == b.bidData && a.bidSub == b.bidSub &&
           a.nidParent == b.nidParent;
}

void ScanCollector::take(ScanFindings&& findings) {
    for (const BlockRef& b : findings.blocks)
        index_.fileBlock(b.bid, b.ib, b.cb, b.crcFails, b.sigFails);
    pages_ += findings.pages;
    for (const FoundEntry& found : findings.entries) {
        if (AddNbtEntryUnique(found))
            continue;
        KeptEntry kept{found.entry, found.pageBid, liveLeafPages_.contains(found.pageIb)};
        if (kept.entry.nidParent == 0) {
            parentless_.push_back(kept);
        } else {
            if (kept.entry.nidParent == kept.entry.nid)
                kept.entry.nidParent = 0;  // an entry naming itself has no parent
            withParent_.push_back(kept);
        }
    }
}

bool ScanCollector::AddNbtEntryUnique(const FoundEntry& found) {
    const bool withParent = found.entry.nidParent != 0;
    auto& seen = withParent ? seenWithParent_ : seenParentless_;
    auto& kept = withParent ? withParent_ : parentless_;
    const auto [at, isNew] = seen.try_emplace(found.entry, kept.size());
    if (isNew)
        return false;
    const KeptEntry again{found.entry, found.pageBid, liveLeafPages_.contains(found.pageIb)};
    KeptEntry& first = kept[at->second];
    if (pageOutranks(again, first)) {
        first.pageBid = again.pageBid;
        first.pageLive = again.pageLive;
    }
    return true;
}

NodeRecord ScanCollector::recordFor(const NbtEntry& entry) const {
    NodeRecord r;
    r.nid = entry.nid;
    r.nidParent = entry.nidParent;
    r.subnodeBlock = entry.bidSub == 0 ? kNoBlock : index_.FindIdInRangeTrees(entry.bidSub);
    r.dataBlock = index_.FindIdInRangeTrees(entry.bidData);
    r.bAvailable = true;
    return r;
}

NodeIndex ScanCollector::findParentCached(std::uint32_t nidParent) {
    if (nidParent == 0)
        return kNoNode;
    if (auto it = parentCache_.find(nidParent); it != parentCache_.end())
        return it->second;
    const NodeIndex found = index_.nodes().findFirst(nidParent);
    if (found != kNoNode)
        parentCache_.emplace(nidParent, found);
    return found;
}

bool ScanCollector::withinNode(NodeIndex i, std::uint64_t nid) const {
    const NodeTree& tree = index_.nodes();
    // Records are only appended, so parent chains end; the bound is a safeguard.
    for (std::size_t climbed = 0; i != kNoNode && climbed <= tree.size(); ++climbed) {
        if (tree[i].nid == nid)
            return true;
        i = tree[i].pParent;
    }
    return false;
}

// Each entry, and each alternative copy of its data block, is a candidate; only the best becomes
// a record, so the node is listed once however many stale pages repeat it.
bool ScanCollector::AddScanNodes(std::span<const KeptEntry> sameNid) {
    std::vector<RankedRecord> ranked;
    for (const KeptEntry& kept : sameNid) {
        const NbtEntry& entry = kept.entry;
        const NodeRecord record = recordFor(entry);
        if (record.dataBlock == kNoBlock)
            continue;
        const std::uint64_t key = blockKey(entry.bidData);
        std::vector<BlockHandle> copies = index_.alternativeCopies(record.dataBlock);
        copies.insert(copies.begin(), record.dataBlock);
        for (BlockHandle copy : copies) {
            NodeRecord r = record;
            r.dataBlock = copy;
            const BlockRef& block = index_.block(copy);
            ranked.push_back({r, !block.crcFails, key, !block.sigFails, &kept});
        }
    }
    if (ranked.empty())
        return false;
    // Stable: among equals the one found first wins.
    const RankedRecord best = *std::min_element(ranked.begin(), ranked.end(), outranks);
    const NodeIndex parent = findParentCached(best.record.nidParent);
    // Only a node added ahead as a parent has a record before its own turn.
    if (earlyParents_.count(best.record.nid) > 0 && withinNode(parent, best.record.nid))
        return true;  // a parent cycle: the node already lies above that parent
    NodeTree& tree = index_.nodes();
    const NodeIndex added = parent == kNoNode ? tree.appendTopLevel(best.record)
                                              : tree.appendChild(parent, best.record);
    tree.setOtherCopies(added, otherCopiesOf(ranked, best));
    return true;
}

void ScanCollector::AddParentEntries(std::uint64_t nid) {
    if (earlyParents_.count(nid))
        return;
    auto range = std::equal_range(
        withParent_.begin(), withParent_.end(), KeptEntry{NbtEntry{nid, 0, 0, 0}},
        [](const KeptEntry& a, const KeptEntry& b) { return a.entry.nid < b.entry.nid; });
    if (AddScanNodes(std::span(range.first, range.second)))
        earlyParents_.insert(nid);
}

void ScanCollector::AddParentlessNodes(platform::ScanObserver* observer) {
    std::uint64_t counted = 0;
    for (std::size_t i = 0, end = 0; i < parentless_.size(); i = end) {
        end = endOfNid(parentless_, i);
        for (std::size_t k = i; k < end; ++k)
            if (index_.FindIdInRangeTrees(parentless_[k].entry.bidData) != kNoBlock &&
                ++counted % kStepParentlessEntries == 0 && observer)
                observer->step(platform::ProgressBar::Main);
        AddScanNodes(std::span(parentless_).subspan(i, end - i));
    }
}

void ScanCollector::AddCopiesTheBlockTreeNames(platform::SourceFile& file, std::size_t maxLookups) {
    const std::optional<PstHeader> header = ReadFileHeader(file, index_.layout());
    if (!header)
        return;
    std::unordered_set<std::uint64_t> asked;
    std::vector<BbtEntry> found;
    const auto ask = [&](std::uint64_t bid) {
        if (bid == 0)
            return;
        const BlockHandle first = index_.FindIdInRangeTrees(bid);
        const BlockHandleRange copies = first == kNoBlock
                                            ? BlockHandleRange(0, 0)
                                            : index_.blocks().withId(index_.block(first).bid);
        // A block with a sound copy costs no lookup, so the bound is spent on damaged ones only.
        for (BlockHandle h : copies)
            if (!index_.block(h).sigFails)
                return;
        if (asked.size() >= maxLookups || !asked.insert(blockKey(bid)).second)
            return;
        const auto entry = FindInBlockTree(file, index_.layout(), header->bbtRootIb, bid);
        // Blocks smaller than the pass accepts are not looked for: the pass never finds them in
        // a whole file either.
        if (!entry || entry->cb < kMinScanBlock || entry->cb > index_.layout().maxReadableBlock() ||
            !rangeFits(entry->ib, entry->cb, file.size()))
            return;
        for (BlockHandle h : copies)
            if (index_.block(h).ib == entry->ib)
                return;
        found.push_back(*entry);
    };
    for (const auto* kept : {&withParent_, &parentless_})
        for (const KeptEntry& k : *kept) {
            ask(k.entry.bidData);
            ask(k.entry.bidSub);
        }
    for (const BbtEntry& e : found)
        index_.fileBlock(e.bid, e.ib, e.cb, /*crcFails=*/true, /*sigFails=*/true);
    if (!found.empty())
        index_.settleBlocks();
}

void ScanCollector::BuildScanNodeTree(platform::ScanObserver* observer) {
    sortByNid(withParent_);
    sortByNid(parentless_);
    std::uint64_t counted = 0;
    // Indexing, not iterators: AddParentEntries reads the same vector (which nothing changes).
    for (std::size_t i = 0, end = 0; i < withParent_.size(); i = end) {
        end = endOfNid(withParent_, i);
        for (std::size_t k = i; k < end; ++k) {
            const NbtEntry& entry = withParent_[k].entry;
            if (++counted % kStepEntriesWithParent == 0 && observer)
                observer->step(platform::ProgressBar::Main);
            if (index_.FindIdInRangeTrees(entry.bidData) == kNoBlock)
                continue;
            if (entry.nidParent != 0 && index_.nodes().findFirst(entry.nidParent) == kNoNode)
                AddParentEntries(entry.nidParent);
        }
        AddScanNodes(std::span(withParent_).subspan(i, end - i));
    }
    AddParentlessNodes(observer);
    parentCache_.clear();
}

}  // namespace velmarq::pst
