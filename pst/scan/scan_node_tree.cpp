#include "pst/scan/scan_node_tree.h"

#include <algorithm>

namespace velmarq::pst {

namespace {

constexpr std::uint64_t kStepEntriesWithParent = 50;
constexpr std::uint64_t kStepParentlessEntries = 40;

void sortByNid(std::vector<NbtEntry>& entries) {
    std::stable_sort(entries.begin(), entries.end(),
                     [](const NbtEntry& a, const NbtEntry& b) { return a.nid < b.nid; });
}

// One past the last entry with the nid of entries[from], in entries sorted by nid.
std::size_t endOfNid(const std::vector<NbtEntry>& entries, std::size_t from) {
    std::size_t end = from + 1;
    while (end < entries.size() && entries[end].nid == entries[from].nid)
        ++end;
    return end;
}

// A candidate record of a node with what ranks it among the candidates of its node id.
struct RankedRecord {
    NodeRecord record;
    bool crcHolds = true;
    std::uint64_t bidKey = 0;
    bool sigHolds = true;
};

bool outranks(const RankedRecord& a, const RankedRecord& b) {
    if (a.crcHolds != b.crcHolds)
        return a.crcHolds;
    if (a.bidKey != b.bidKey)
        return a.bidKey > b.bidKey;
    return a.sigHolds && !b.sigHolds;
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
    for (NbtEntry e : findings.entries) {
        if (AddNbtEntryUnique(e))
            continue;
        if (e.nidParent == 0) {
            parentless_.push_back(e);
        } else {
            if (e.nidParent == e.nid)
                e.nidParent = 0;  // an entry naming itself has no parent
            withParent_.push_back(e);
        }
    }
}

bool ScanCollector::AddNbtEntryUnique(const NbtEntry& entry) {
    auto& seen = entry.nidParent != 0 ? seenWithParent_ : seenParentless_;
    return !seen.insert(entry).second;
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
bool ScanCollector::AddScanNodes(std::span<const NbtEntry> sameNid) {
    std::vector<RankedRecord> ranked;
    for (const NbtEntry& entry : sameNid) {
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
            ranked.push_back({r, !block.crcFails, key, !block.sigFails});
        }
    }
    if (ranked.empty())
        return false;
    // Stable: among equals the one found first wins.
    const RankedRecord& best = *std::min_element(ranked.begin(), ranked.end(), outranks);
    const NodeIndex parent = findParentCached(best.record.nidParent);
    // Only a node added ahead as a parent has a record before its own turn.
    if (earlyParents_.count(best.record.nid) > 0 && withinNode(parent, best.record.nid))
        return true;  // a parent cycle: the node already lies above that parent
    NodeTree& tree = index_.nodes();
    if (parent == kNoNode)
        tree.appendTopLevel(best.record);
    else
        tree.appendChild(parent, best.record);
    return true;
}

void ScanCollector::AddParentEntries(std::uint64_t nid) {
    if (earlyParents_.count(nid))
        return;
    auto range =
        std::equal_range(withParent_.begin(), withParent_.end(), NbtEntry{nid, 0, 0, 0},
                         [](const NbtEntry& a, const NbtEntry& b) { return a.nid < b.nid; });
    if (AddScanNodes(std::span(range.first, range.second)))
        earlyParents_.insert(nid);
}

void ScanCollector::AddParentlessNodes(platform::ScanObserver* observer) {
    std::uint64_t counted = 0;
    for (std::size_t i = 0, end = 0; i < parentless_.size(); i = end) {
        end = endOfNid(parentless_, i);
        for (std::size_t k = i; k < end; ++k)
            if (index_.FindIdInRangeTrees(parentless_[k].bidData) != kNoBlock &&
                ++counted % kStepParentlessEntries == 0 && observer)
                observer->step(platform::ProgressBar::Main);
        AddScanNodes(std::span(parentless_).subspan(i, end - i));
    }
}

void ScanCollector::BuildScanNodeTree(platform::ScanObserver* observer) {
    sortByNid(withParent_);
    sortByNid(parentless_);
    std::uint64_t counted = 0;
    // Indexing, not iterators: AddParentEntries reads the same vector (which nothing changes).
    for (std::size_t i = 0, end = 0; i < withParent_.size(); i = end) {
        end = endOfNid(withParent_, i);
        for (std::size_t k = i; k < end; ++k) {
            const NbtEntry& entry = withParent_[k];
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
