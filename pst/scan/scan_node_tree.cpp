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
        index_.fileBlock(b.bid, b.ib, b.cb);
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

// The record, then one more per alternative copy of its data block, all under the same parent
// (or at the end of the top-level list).
void ScanCollector::linkWithCopies(NodeIndex parent, const NbtEntry& entry) {
    NodeTree& tree = index_.nodes();
    const NodeRecord record = recordFor(entry);
    auto link = [&](const NodeRecord& r) {
        return parent == kNoNode ? tree.appendTopLevel(r) : tree.appendChild(parent, r);
    };
    link(record);
    for (BlockHandle copy : index_.alternativeCopies(record.dataBlock)) {
        NodeRecord r = record;
        r.dataBlock = copy;
        link(r);
    }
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

void ScanCollector::AddScanNode(const NbtEntry& entry) {
    linkWithCopies(findParentCached(entry.nidParent), entry);
}

void ScanCollector::AddParentEntries(std::uint64_t nid) {
    if (earlyParents_.count(nid))
        return;
    auto range =
        std::equal_range(withParent_.begin(), withParent_.end(), NbtEntry{nid, 0, 0, 0},
                         [](const NbtEntry& a, const NbtEntry& b) { return a.nid < b.nid; });
    bool added = false;
    for (auto it = range.first; it != range.second; ++it) {
        if (index_.FindIdInRangeTrees(it->bidData) == kNoBlock)
            continue;
        AddScanNode(*it);
        added = true;
    }
    if (added)
        earlyParents_.insert(nid);
}

void ScanCollector::AddParentlessNodes(platform::ScanObserver* observer) {
    std::uint64_t counted = 0;
    for (const NbtEntry& entry : parentless_) {
        if (index_.FindIdInRangeTrees(entry.bidData) == kNoBlock)
            continue;
        if (++counted % kStepParentlessEntries == 0 && observer)
            observer->step(platform::ProgressBar::Main);
        linkWithCopies(kNoNode, entry);
    }
}

void ScanCollector::BuildScanNodeTree(platform::ScanObserver* observer) {
    sortByNid(withParent_);
    sortByNid(parentless_);
    std::uint64_t counted = 0;
    // Indexing, not iterators: AddParentEntries reads the same vector.
    for (std::size_t i = 0; i < withParent_.size(); ++i) {
        const NbtEntry entry = withParent_[i];
        if (++counted % kStepEntriesWithParent == 0 && observer)
            observer->step(platform::ProgressBar::Main);
        const bool hasParent =
            entry.nidParent != 0 && index_.nodes().findFirst(entry.nidParent) != kNoNode;
        if (index_.FindIdInRangeTrees(entry.bidData) == kNoBlock)
            continue;
        if (!hasParent && entry.nidParent != 0)
            AddParentEntries(entry.nidParent);
        AddScanNode(entry);
    }
    AddParentlessNodes(observer);
    parentCache_.clear();
}

}  // namespace velmarq::pst
