/*
 * Finds the mail root by evidence of falling strength: the deleted-items folder's parent, then the
 * contents of the root's children, then the usual id. Search reads ids and parent links from the
 * node tree and decodes a node only when its class or kind matters. Nothing is stored between
 * searches.
 */
#include "engine/mail_root.h"

#include <bit>
#include <vector>

#include "pst/ndb/node_id.h"

namespace velmarq::engine {
namespace {

using pst::kNoNode;
using pst::NodeIndex;

constexpr std::uint64_t kUsualIpmSubtreeId = 0x8022;
// Folders looked at on each level: a damaged file cannot make the search long.
constexpr std::size_t kMaxChildren = 4096;

// Judged by the id alone, which spares a decode; eachFolderChild still checks that the node
// decodes as a folder.
bool isFolderId(std::uint64_t nid) {
    return pst::nidType(nid) == pst::NidType::NormalFolder;
}

// A class that is stored but empty counts as none.
bool hasClass(const pst::DecodedItem& item) {
    return item.pszMessageClass && !item.pszMessageClass->empty();
}

struct Candidate {
    std::uint64_t nid = 0;
    int kinds = 0;  // the standard kinds among its folders
    std::size_t folders = 0;
};

class Search {
  public:
    explicit Search(NodeWalk& walk) : walk_(walk), tree_(walk.tree()) {}

    // Each folder child of the node, decoded, in sibling order.
    template <class Visit>
    void eachFolderChild(NodeIndex parent, Visit&& visit) {
        // Counts every sibling, folder or not, so a sibling chain that loops also ends, after 4096
        // steps.
        std::size_t seen = 0;
        for (NodeIndex c = tree_[parent].pFirstChild; c != kNoNode && seen < kMaxChildren;
             c = tree_[c].pNext, ++seen) {
            if (!isFolderId(tree_[c].nid))
                continue;
            std::optional<pst::DecodedItem> item = walk_.decode(c);
            if (item && item->pStoreFolder)
                visit(c, *item);
        }
    }

    // Gives nothing for a folder with a class of its own. Each kind sets one bit, so repeats count
    // once: two mail folders and one calendar give kinds 2, folders 3.
    std::optional<Candidate> candidate(NodeIndex at, const pst::DecodedItem& item) {
        if (hasClass(item))
            return std::nullopt;
        Candidate c{tree_[at].nid, 0, 0};
        unsigned kinds = 0;
        eachFolderChild(at, [&](NodeIndex, const pst::DecodedItem& child) {
            ++c.folders;
            // The limit of 32 keeps the shift within the width of the mask; a larger shift would
            // be undefined.
            if (child.nItemKind != pst::ITEM_KIND_OTHER && child.nItemKind < 32 && hasClass(child))
                kinds |= 1u << child.nItemKind;
        });
        c.kinds = std::popcount(kinds);
        return c;
    }

    std::optional<std::uint64_t> byStructure(std::optional<std::uint64_t> wastebasket) {
        const NodeIndex root = tree_.findFirst(kRootFolderId);
        // Without a root record even the wastebasket is not consulted, and only the usual id
        // remains.
        if (root == kNoNode)
            return std::nullopt;
        if (wastebasket)
            for (NodeIndex copy : tree_.recordsOf(*wastebasket)) {
                // The parent must be a folder other than the root, with a copy directly under the
                // root. Otherwise the search goes on by contents.
                const std::uint64_t parent = tree_[copy].nidParent;
                if (parent != kRootFolderId && isFolderId(parent))
                    for (NodeIndex p : tree_.recordsOf(parent))
                        if (tree_[p].nidParent == kRootFolderId)
                            return parent;
            }
        std::vector<Candidate> candidates;
        eachFolderChild(root, [&](NodeIndex at, const pst::DecodedItem& item) {
            // A root listed among its own children must not become a candidate for itself.
            if (tree_[at].nid == kRootFolderId)
                return;
            if (std::optional<Candidate> c = candidate(at, item))
                candidates.push_back(*c);
        });
        // Full ties keep the earlier sibling. With kinds/folders of 3/5, 3/7 and 4/4, the last
        // wins.
        const Candidate* best = nullptr;
        for (const Candidate& c : candidates)
            if (c.kinds > 0 && (!best || c.kinds > best->kinds ||
                                (c.kinds == best->kinds && c.folders > best->folders)))
                best = &c;
        if (best)
            return best->nid;
        // Several candidates without a standard folder are too ambiguous to choose from.
        if (candidates.size() == 1)
            return candidates.front().nid;
        return std::nullopt;
    }

    bool usualIdQualifies() {
        const NodeIndex at = tree_.findFirst(kUsualIpmSubtreeId);
        if (at == kNoNode)
            return false;
        std::optional<pst::DecodedItem> item = walk_.decode(at);
        return item && item->pStoreFolder && !hasClass(*item);
    }

  private:
    NodeWalk& walk_;
    const pst::NodeTree& tree_;
};

}  // namespace

std::optional<std::uint64_t> FindIpmSubtree(NodeWalk& walk,
                                            std::optional<std::uint64_t> wastebasket) {
    Search search(walk);
    if (std::optional<std::uint64_t> found = search.byStructure(wastebasket))
        return found;
    if (search.usualIdQualifies())
        return kUsualIpmSubtreeId;
    return std::nullopt;
}

}  // namespace velmarq::engine
