#include "engine/load/mail_root.h"

#include <bit>
#include <unordered_set>
#include <vector>

#include "pst/ndb/node_id.h"

namespace velmarq::engine {
namespace {

using pst::kNoNode;
using pst::NodeIndex;

constexpr std::uint64_t kUsualIpmSubtreeId = 0x8022;
// Folders looked at on each level: a damaged file cannot make the search long.
constexpr std::size_t kMaxChildren = 4096;
// Levels below the root folder where the mail root is looked for: offline files keep it two levels
// down (root, "Root - Mailbox", "IPM_SUBTREE").
constexpr int kMaxDepth = 4;

bool isFolderId(std::uint64_t nid) {
    return pst::nidType(nid) == pst::NidType::NormalFolder;
}

bool hasClass(const pst::DecodedItem& item) {
    return item.pszMessageClass && !item.pszMessageClass->empty();
}

struct Candidate {
    std::uint64_t nid = 0;
    int kinds = 0;  // the standard kinds among its folders
    std::size_t folders = 0;
    int depth = 0;  // levels below the root folder
};

class Search {
  public:
    explicit Search(NodeWalk& walk) : walk_(walk), tree_(walk.tree()) {}

    // Each folder child of the node, decoded, in sibling order.
    template <class Visit>
    void eachFolderChild(NodeIndex parent, Visit&& visit) {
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

    Candidate candidate(NodeIndex at) {
        Candidate c{tree_[at].nid, 0, 0, 0};
        unsigned kinds = 0;
        eachFolderChild(at, [&](NodeIndex, const pst::DecodedItem& child) {
            ++c.folders;
            if (child.nItemKind != pst::ITEM_KIND_OTHER && child.nItemKind < 32 && hasClass(child))
                kinds |= 1u << child.nItemKind;
        });
        c.kinds = std::popcount(kinds);
        return c;
    }

    // The most kinds of standard folders; then the nearer to the root; then the most folders.
    static bool better(const Candidate& a, const Candidate& b) {
        if (a.kinds != b.kinds)
            return a.kinds > b.kinds;
        if (a.depth != b.depth)
            return a.depth < b.depth;
        return a.folders > b.folders;
    }

    // Whether the folder's parents lead to the root folder within kMaxDepth steps.
    bool belowRoot(std::uint64_t folder) {
        std::uint64_t id = folder;
        for (int step = 0; step < kMaxDepth; ++step) {
            const NodeIndex at = tree_.findFirst(id);
            if (at == kNoNode)
                return false;
            id = tree_[at].nidParent;
            if (id == kRootFolderId)
                return true;
            if (!isFolderId(id))
                return false;
        }
        return false;
    }

    // The parent of a folder the store names as a standard one (deleted items, sent items,
    // outbox), when that parent is a folder other than the root reached from the root folder
    // within kMaxDepth levels.
    std::optional<std::uint64_t> byStandardFolders(std::span<const std::uint64_t> standard) {
        for (const std::uint64_t folder : standard)
            for (NodeIndex copy : tree_.recordsOf(folder)) {
                const std::uint64_t parent = tree_[copy].nidParent;
                if (parent != kRootFolderId && isFolderId(parent) && belowRoot(parent))
                    return parent;
            }
        return std::nullopt;
    }

    // Folders without a class, from the root folder's children down to kMaxDepth levels (only
    // such folders are entered: the mail root lies below folders like "Root - Mailbox"), scored
    // by the standard folders they hold.
    std::optional<std::uint64_t> byStructure() {
        const NodeIndex root = tree_.findFirst(kRootFolderId);
        if (root == kNoNode)
            return std::nullopt;
        std::vector<Candidate> candidates;
        std::size_t topLevel = 0;  // candidates among the root folder's own children
        std::vector<NodeIndex> level{root};
        std::unordered_set<std::uint64_t> entered{kRootFolderId};
        for (int depth = 1; depth <= kMaxDepth && !level.empty(); ++depth) {
            std::vector<NodeIndex> next;
            for (const NodeIndex parent : level)
                eachFolderChild(parent, [&](NodeIndex at, const pst::DecodedItem& item) {
                    if (!entered.insert(tree_[at].nid).second || hasClass(item))
                        return;
                    Candidate c = candidate(at);
                    c.depth = depth;
                    candidates.push_back(c);
                    topLevel += depth == 1;
                    if (next.size() < kMaxChildren)
                        next.push_back(at);
                });
            level = std::move(next);
        }
        const Candidate* best = nullptr;
        for (const Candidate& c : candidates)
            if (c.kinds > 0 && (!best || better(c, *best)))
                best = &c;
        if (best)
            return best->nid;
        if (topLevel == 1)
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
                                            std::span<const std::uint64_t> standardFolders) {
    Search search(walk);
    if (std::optional<std::uint64_t> found = search.byStandardFolders(standardFolders))
        return found;
    if (std::optional<std::uint64_t> found = search.byStructure())
        return found;
    if (search.usualIdQualifies())
        return kUsualIpmSubtreeId;
    return std::nullopt;
}

}  // namespace velmarq::engine
