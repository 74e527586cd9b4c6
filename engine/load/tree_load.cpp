/*
 * Drives one load of the recovered tree, from the first node to the end messages. Each node is
 * decoded; then a folder is registered and announced, or an item with content is placed and
 * listed. The folder registry ties the steps together: announcing a folder stores its tree item
 * there, and subfolders and items look it up by node id, so a folder has to come before what it
 * holds. The rules stay fixed for the whole load and choose between two ways of placing. A stop
 * request and a failed read are checked for at each node.
 */
#include "engine/load/tree_load.h"
#include "pst/ndb/node_id.h"

#include "engine/core/lost_and_found.h"
#include "engine/load/content_rules.h"
#include "engine/load/folder_registry.h"
#include "engine/load/node_walk.h"
#include "engine/preview/item_listing.h"

namespace velmarq::engine {
namespace {

using pst::kNoNode;
using pst::NodeIndex;

// The registry, the root item and the "Lost&Found" item are never reset, so one object serves one
// run(). The index, sink and control are held by reference and must outlive it; rules and workers
// are copied.
class TreeLoad {
  public:
    TreeLoad(const pst::PstIndex& index, NodeDecoding& decoder, EngineSink& sink,
             JobControl& control, const TreeLoadRules& rules, const DecodeWorkers& workers)
        : workers_(workers),
          index_(index),
          tree_(index.nodes()),
          walk_(tree_, decoder),
          sink_(sink),
          control_(control),
          rules_(rules) {}

    TreeLoadOutcome run();

  private:
    NodeIndex placeFolder(NodeIndex cursor, const pst::DecodedItem& item);
    void placeItem(NodeIndex cursor, const pst::DecodedItem& item);
    void placeItemAdvance(NodeIndex cursor, const pst::DecodedItem& item);
    // The next node in pre-order; a climb is reported with the level message (normal rules).
    NodeIndex advance(NodeIndex cursor);

    TreeItem announce(FolderRegistry::Entry entry, std::uint64_t parentId, TreeItem parentItem,
                      std::optional<std::string> logText);
    void showFolder(const pst::FolderMapNode& folder);
    void registerLostAndFound(std::uint64_t parentId);
    void registerLostAndFoundSubfolder(std::uint64_t missingId, bool announced);
    void selectLostAndFound();
    void list(NodeIndex cursor, const pst::DecodedItem& item, bool lostAndFound);
    std::optional<pst::DecodedItem> decode(NodeIndex cursor);

    const DecodeWorkers workers_;
    const pst::PstIndex& index_;
    // Must stay declared before walk_, which is constructed from it.
    const pst::NodeTree& tree_;
    NodeWalk walk_;
    EngineSink& sink_;
    JobControl& control_;
    const TreeLoadRules rules_;
    FolderRegistry folders_;
    // Set from TreeLoadStart; the parent for folders whose own parent is not registered.
    TreeItem root_ = 0;
    std::optional<TreeItem> lostAndFound_;  // the window's "Lost&Found" folder, once announced
    // Last, so that its workers stop before anything they read goes.
    std::optional<DecodeAhead> ahead_;
};

TreeLoadOutcome TreeLoad::run() {
    NodeIndex cursor = tree_.first();
    // Returns before any flag, counter or message is touched, so there is no start without an end.
    if (cursor == kNoNode)
        return TreeLoadOutcome::NothingToLoad;
    control_.workerBusy.store(true);
    JobCounters& counters = control_.counters;
    counters.nodesWalked.store(0);
    counters.nodesToWalk.store(tree_.size());
    root_ = sink_.TreeLoadStart();
    // Workers decode every node the walk below will ask for; they stop when this returns.
    StartDecodeAhead(ahead_, tree_, workers_, [](NodeIndex) { return true; });
    const auto sourceFailed = [this] { return rules_.source && rules_.source->readFailed(); };
    while (!control_.stopping() && cursor != kNoNode) {
        counters.nodesWalked.fetch_add(1, std::memory_order_relaxed);
        const pst::NodeRecord& node = tree_[cursor];
        std::optional<pst::DecodedItem> item = decode(cursor);
        // Zeros stand where the read failed: nothing decoded from here on is the file's.
        if (sourceFailed())
            break;
        if (!item) {
            // Only a node with a normal message's id counts as a failed item; the walk goes on
            // past the others without counting them.
            if (pst::nidType(node.nid) == pst::NidType::NormalMessage)
                control_.counters.failed.fetch_add(1, std::memory_order_relaxed);
            cursor = advance(cursor);
            continue;
        }
        if (item->pStoreFolder) {
            cursor = placeFolder(cursor, *item);
            continue;
        }
        if (item->nItemKind != pst::ITEM_KIND_NONE && HasListableContent(*item)) {
            if (rules_.advanceRules)
                placeItemAdvance(cursor, *item);
            else
                placeItem(cursor, *item);
        }
        cursor = advance(cursor);
    }
    // Ends the decoding ahead before JobDone is sent, so no worker is still busy when the sink
    // hears of the end.
    ahead_.reset();
    // Read once, so that the counter, the failure check and the outcome agree even if a stop
    // request arrives meanwhile. A stop takes precedence over a read failure.
    const bool stopped = control_.stopping();
    const bool failed = !stopped && sourceFailed();
    // Only a full walk brings the progress to its total; a load cut short keeps the count it
    // reached.
    if (!stopped && !failed)
        counters.nodesWalked.store(counters.nodesToWalk.load());
    sink_.JobDone();
    control_.workerBusy.store(false);
    // These flags say that the load has ended, not that it succeeded: they are set after a stop or
    // a failed read too.
    control_.repairComplete.store(true);
    control_.recoveredTreeReady.store(true);
    if (failed) {
        control_.sourceReadFailure = rules_.source->readFailureText();
        return TreeLoadOutcome::ReadFailed;
    }
    return stopped ? TreeLoadOutcome::Stopped : TreeLoadOutcome::Completed;
}

// Uses the result made ahead when there is one and otherwise decodes here, so a node the workers
// did not deliver is not lost.
std::optional<pst::DecodedItem> TreeLoad::decode(NodeIndex cursor) {
    if (ahead_)
        if (auto made = ahead_->take(cursor))
            return std::move(*made);
    return walk_.decode(cursor);
}

NodeIndex TreeLoad::placeFolder(NodeIndex cursor, const pst::DecodedItem& item) {
    const pst::NodeRecord& node = tree_[cursor];
    const bool hasParent = node.pParent != kNoNode;
    const bool hasChild = node.pFirstChild != kNoNode;
    if (item.pszDisplayName && rules_.advanceRules) {
        const std::uint64_t parentId = hasParent ? tree_[node.pParent].nid : 0;
        // Pushed whether or not the id is already known. If the parent is not registered, the
        // folder goes under the root with parent id 0; one with neither a parent record nor
        // counted children is registered but not announced.
        const auto e = folders_.push(node.nid, parentId, *item.pszDisplayName, item.nItemKind);
        const pst::FolderMapNode* parent = folders_.find(parentId);
        if (hasParent && parent)
            announce(e, parentId, parent->hTreeItem, item.pszDisplayName);
        else if (hasParent || node.cChildren > 0)
            announce(e, 0, root_, item.pszDisplayName);
    } else if (item.pszDisplayName && !folders_.find(node.nid) && (hasParent || hasChild)) {
        // Reached only for the first copy of an id that has a parent or a child. The parent is
        // looked up by the stored nidParent, so it can be found even without a parent record.
        const auto e =
            folders_.push(node.nid, node.nidParent, *item.pszDisplayName, item.nItemKind);
        if (const pst::FolderMapNode* parent = folders_.find(node.nidParent))
            announce(e, parent->nNodeId, parent->hTreeItem, item.pszDisplayName);
        else if (hasParent || (hasChild && node.cChildren > 0))
            announce(e, 0, root_, item.pszDisplayName);
    }
    // Goes down even when this copy was not registered: its items look up the same id and reach
    // the copy registered first.
    return hasChild ? node.pFirstChild : advance(cursor);
}

void TreeLoad::placeItem(NodeIndex cursor, const pst::DecodedItem& item) {
    const pst::NodeRecord& node = tree_[cursor];
    if (node.pParent != kNoNode) {
        const std::uint64_t parentId = tree_[node.pParent].nid;
        if (const pst::FolderMapNode* folder = folders_.find(parentId)) {
            showFolder(*folder);
            list(cursor, item, false);
            return;
        }
        // "Lost&Found" has to come first, because the subfolder goes under its tree item and would
        // otherwise fall back to the root.
        if (!lostAndFound_)
            registerLostAndFound(0);
        registerLostAndFoundSubfolder(parentId, true);
        list(cursor, item, true);
        return;
    }
    if (!item.pMessage)
        return;
    sink_.FolderStatus({});
    if (!lostAndFound_)
        registerLostAndFound(0);
    // The stored parent id still gives the subfolder its name: 0x8082 becomes "Lost&Found_8082".
    // With id 0 no subfolder is made.
    if (node.nidParent != 0)
        registerLostAndFoundSubfolder(node.nidParent, true);
    selectLostAndFound();
    list(cursor, item, true);
}

void TreeLoad::placeItemAdvance(NodeIndex cursor, const pst::DecodedItem& item) {
    const pst::NodeRecord& node = tree_[cursor];
    if (node.pParent != kNoNode) {
        const pst::FolderMapNode* folder = folders_.find(tree_[node.pParent].nid);
        if (folder) {
            showFolder(*folder);
        } else {
            // Registered without an announcement, so this adds no folder to the window.
            registerLostAndFoundSubfolder(node.nidParent, false);
            selectLostAndFound();
        }
        list(cursor, item, folder == nullptr);
        sink_.FolderLevelDone();
        return;
    }
    if (!item.pMessage)
        return;
    sink_.FolderStatus({});
    // "Lost&Found" is looked up here by its fixed id in the registry, so it is registered once. A
    // message with a parent id gets only its subfolder.
    if (node.nidParent == 0 && !folders_.find(kLostAndFoundNodeId))
        registerLostAndFound(kLostAndFoundNodeId);
    else if (node.nidParent != 0)
        registerLostAndFoundSubfolder(node.nidParent, true);
    selectLostAndFound();
    list(cursor, item, true);
}

// Keeps the climb message to the normal rules, because placeItemAdvance sends the same message
// itself.
NodeIndex TreeLoad::advance(NodeIndex cursor) {
    bool climbed = false;
    const NodeIndex next = walk_.next(cursor, &climbed);
    if (climbed && !rules_.advanceRules)
        sink_.FolderLevelDone();
    return next;
}

// Stores the tree item the sink returns, which later children and items need. Callers pass parent
// id 0 for a folder put directly under the root, even if the registry holds another parent for it.
TreeItem TreeLoad::announce(FolderRegistry::Entry entry, std::uint64_t parentId,
                            TreeItem parentItem, std::optional<std::string> logText) {
    FolderAnnouncement a{folders_[entry], parentId, parentItem, std::move(logText)};
    const TreeItem made =
        rules_.ansiFolderMessages ? sink_.AddFolderAnsi(a) : sink_.AddFolderUnicode(a);
    folders_[entry].hTreeItem = made;
    // Matched by name, so a source folder of exactly this name also becomes the place for lost
    // items; the last one announced counts.
    if (a.folder.szName == kLostAndFoundName)
        lostAndFound_ = made;
    control_.counters.folders.fetch_add(1, std::memory_order_relaxed);
    return made;
}

void TreeLoad::showFolder(const pst::FolderMapNode& folder) {
    sink_.FolderStatus({folder.szName});
    sink_.SelectFolder(folder.hTreeItem);
}

// The root "Lost&Found": under 0 with the normal rules, under itself with the Advance rules.
void TreeLoad::registerLostAndFound(std::uint64_t parentId) {
    const auto e =
        folders_.push(kLostAndFoundNodeId, parentId, kLostAndFoundName, pst::ITEM_KIND_MAIL);
    announce(e, 0, root_, std::string(kLostAndFoundName));
    // announce has just set lostAndFound_ by the name; a tree item of 0 is not selected.
    if (lostAndFound_ && *lostAndFound_ != 0)
        sink_.SelectFolder(*lostAndFound_);
}

// "Lost&Found_%x" for a missing folder. The normal rules put it under "Lost&Found" and announce
// it; the Advance rules give it its own id as parent and announce it only for items without a
// parent record. It carries no log text: it is not a folder of the file.
void TreeLoad::registerLostAndFoundSubfolder(std::uint64_t missingId, bool announced) {
    // Keeps one entry per missing id, however many items refer to it.
    if (folders_.find(missingId))
        return;
    const std::uint64_t parentId = rules_.advanceRules ? missingId : kLostAndFoundNodeId;
    const auto e = folders_.push(missingId, parentId, LostAndFoundSubfolderName(missingId),
                                 pst::ITEM_KIND_MAIL);
    if (!announced)
        return;
    const TreeItem under = rules_.advanceRules ? root_ : lostAndFound_.value_or(root_);
    announce(e, 0, under, std::nullopt);
}

// Does nothing until a "Lost&Found" has been announced, which leaves the sink's selection as it
// was.
void TreeLoad::selectLostAndFound() {
    if (lostAndFound_)
        sink_.SelectFolder(*lostAndFound_);
}

void TreeLoad::list(NodeIndex cursor, const pst::DecodedItem& item, bool lostAndFound) {
    const NodeIndex parent = tree_[cursor].pParent;
    // Looked up only for an item placed in its real folder; for the others the appointment-folder
    // flag below is false.
    const pst::FolderMapNode* folder =
        lostAndFound || parent == kNoNode ? nullptr : folders_.find(tree_[parent].nid);
    const PlacedItem placed{MakeItemHandle(index_, cursor), lostAndFound,
                            folder && folder->nKind == pst::ITEM_KIND_APPOINTMENT};
    const bool ansi = index_.layout().isAnsi();
    const ListingRules listing{.ansiSource = ansi,
                               .subjectFallsBackToTopic = !rules_.advanceRules,
                               .taskContactLines = TaskContactLinesFor(ansi, rules_.advanceRules)};
    ListItem(item, placed, listing, sink_, control_.counters);
}

}  // namespace

// Builds a fresh TreeLoad for each call, so no folder or tree item carries over from an earlier
// load.
TreeLoadOutcome RunTreeLoad(const pst::PstIndex& index, NodeDecoding& decoder, EngineSink& sink,
                            JobControl& control, const TreeLoadRules& rules,
                            const DecodeWorkers& workers) {
    return TreeLoad(index, decoder, sink, control, rules, workers).run();
}

}  // namespace velmarq::engine
