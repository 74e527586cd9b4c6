#include "engine/save/save_walk.h"

#include <exception>
#include <map>
#include <string_view>
#include <system_error>
#include <unordered_set>

#include "engine/core/dead_save_leftovers.h"
#include "engine/core/listed_row.h"
#include "engine/core/lost_and_found.h"
#include "engine/core/name_list.h"
#include "engine/core/output_failure.h"
#include "engine/files/export_names.h"
#include "engine/files/mail_file_writer.h"
#include "engine/load/content_rules.h"
#include "engine/load/folder_registry.h"
#include "engine/load/mail_root.h"
#include "engine/load/node_walk.h"
#include "engine/save/item_ticket.h"
#include "engine/save/ordered_writes.h"
#include "engine/write/item_write.h"
#include "engine/write/save_writing.h"
#include "engine/write/store_folders.h"
#include "platform/heap_use.h"
#include "pst/ndb/node_id.h"
#include "store/file/file_session.h"
#include "store/pst/ansi_text.h"

namespace velmarq::engine {
namespace {

namespace fs = std::filesystem;
using pst::kNoNode;
using pst::NodeIndex;

constexpr const char* kStoreDisplayName = "Corvane Kestrel Outlook PST Repair";
// The top level of the files of an offline file's mail root: the name of the new store's top.
constexpr const char* kFilesTopFolderName = "Top of Personal Folders";
// Levels looked at above a mail root: a damaged file cannot make the climb long.
constexpr std::size_t kMaxLevelsAboveMailRoot = 8;

// The resident memory a save keeps under when it can, the window's own included: over it, the heap
// gives back freed memory at once instead of keeping it for reuse.
constexpr std::uint64_t kSaveResidentBudget = std::uint64_t{240} << 20;

std::string_view FolderClassOfKind(std::uint32_t kind) {
    switch (kind) {
        case pst::ITEM_KIND_APPOINTMENT:
            return "IPF.Appointment";
        case pst::ITEM_KIND_CONTACT:
        case pst::ITEM_KIND_DIST_LIST:
            return "IPF.Contact";
        case pst::ITEM_KIND_JOURNAL:
            return "IPF.Journal";
        case pst::ITEM_KIND_STICKY_NOTE:
            return "IPF.StickyNote";
        case pst::ITEM_KIND_TASK:
            return "IPF.Task";
        default:
            return "IPF.Note";
    }
}

// Folders take their class from the kind of items they hold; a list folder is a mail folder.
std::string_view FolderClassOfFolderKind(std::uint32_t kind) {
    return kind == pst::ITEM_KIND_DIST_LIST ? "IPF.Note" : FolderClassOfKind(kind);
}

bool Selected(int state) {
    return state == kCheckChecked || state == kCheckPartly;
}

bool IsMessageNode(std::uint64_t nid) {
    return pst::nidType(nid) == pst::NidType::NormalMessage;
}

// Whether a partial save decodes a node of that state: every node of a checked folder, but of a
// partly checked one only what may be a folder, made to hold its checked children; its items
// are not saved.
bool Walked(int state, std::uint64_t nid) {
    return state == kCheckChecked || (state == kCheckPartly && !IsMessageNode(nid));
}

// Where an item goes: its folder path, the folder's class, and what the save dialog is told.
struct ItemPlace {
    NameList path;
    bool outside = false;          // the path begins at the root folder, outside the mail root
    bool plainMailFolder = false;  // the folder is opened as a mail folder whatever the item
    FolderStatusRecord status;
};

class SaveWalk {
  public:
    SaveWalk(const pst::PstIndex& index, NodeDecoding& decoder, EngineSink& sink,
             JobControl& control, const SaveJob& job, const SaveWalkRules& rules,
             const DecodeWorkers& workers)
        : index_(index),
          walk_(index.nodes(), decoder),
          sink_(sink),
          control_(control),
          job_(job),
          rules_(rules),
          workers_(workers) {}

    SaveJobResult run();

  private:
    SaveOutcome runStore();
    // The source's mail root, as the rules name it or found from the folder tree.
    void findMailRoot();
    bool namedRootFolder();
    SaveWriting writingOver(store::IMailSession& session, store::IMailStore& store,
                            store::IMailFolder* deletedItems, store::EmbeddedStaging& staging,
                            bool unicodeStore) {
        return SaveWriting{session,
                           store,
                           deletedItems,
                           staging,
                           sink_,
                           result_.counts,
                           result_.items,
                           WriterRules{.advanceRules = rules_.advanceRules,
                                       .ansiSource = rules_.ansiSource,
                                       .unicodeStore = unicodeStore,
                                       .attachmentNamesOnly = NamesAttachmentsOnly(job_.format),
                                       .converter = job_.converter}};
    }
    SaveOutcome runFiles();
    // paths: the new store's folders; null when saving files.
    void writeAll(SaveWriting& writing, StoreFolderPaths* paths);
    void walkNodes(std::optional<DecodeAhead>& ahead, platform::ResidentBudget& budget,
                   SaveWriting& writing, StoreFolderPaths* paths);
    // The check state that decides whether the node is saved: its own folder's, else its parent's.
    int checkState(NodeIndex cursor) const;
    std::optional<pst::DecodedItem> decode(std::optional<DecodeAhead>& ahead, NodeIndex cursor);
    void placeFolder(NodeIndex cursor, const pst::DecodedItem& item, StoreFolderPaths* paths);
    // The export folder of a folder path, made on first use; a folder that cannot be made is
    // reported once. Throws StoreError when the destination itself refuses it.
    const ExportPathResult& exportFolderFor(const NameList& path);
    void writeMailFile(SaveWriting& writing, NodeIndex cursor, pst::DecodedItem& item);
    // The job's mail files into one export folder.
    MailFileTarget mailFileTarget(const fs::path& exportFolder);
    // The mail's file written on a writer thread, behind the files before it.
    void startMailFile(SaveWriting& writing, NodeIndex cursor, pst::DecodedItem& item,
                       const ItemPlace& place);
    // Where the walk tells what it did: the job's own outputs, or, while files before this item
    // are still being written, the item's ticket.
    WalkOutputs out() {
        ItemTicket* t = ticket();
        return t ? t->outputs() : direct();
    }
    WalkOutputs direct() { return {sink_, result_.counts, result_.items, result_.folderFailures}; }
    ItemTicket* ticket();
    std::optional<ItemPlace> placeItem(NodeIndex cursor, const pst::DecodedItem& item);
    void placeItemAdvance(NodeIndex cursor, ItemPlace& place);
    // Pushes the folder's name and its ancestors' names from the map, outermost first; false when
    // the climb met an id that is not in the map. `outside` tells whether the climb ended at the
    // source's root folder rather than at its mail root.
    bool climb(std::uint64_t folderId, NameList& path, bool* outside = nullptr) const;
    bool isTop(std::uint64_t folderId) const;
    // The source's root folder, above the mail root: what lies below it outside the mail root
    // keeps its place below the new store's root folder.
    bool isOutsideRoot(std::uint64_t folderId) const {
        return !files_ && mailRoot_ && folderId == kRootFolderId;
    }
    // The new store's deleted-items folder takes the name of the source's own.
    void nameWastebasket(const pst::NodeRecord& node, const NameList& path, bool outside);
    // The mailbox's root folder: without a name, its own parent or without one. Files put what it
    // holds directly in the dated folder, which stands for the mailbox.
    static bool isUnnamedRoot(std::uint64_t folderId, const pst::FolderMapNode& folder) {
        return folder.szName.empty() &&
               (folder.nParentNodeId == folderId || folder.nParentNodeId == 0);
    }
    void registerLostAndFound(std::uint64_t parentId);
    void registerLostAndFoundSubfolder(std::uint64_t missingId);
    void writeItem(SaveWriting& writing, StoreFolderPaths& paths, NodeIndex cursor,
                   const pst::DecodedItem& item);
    void notWritten(NodeIndex cursor, const pst::DecodedItem& item, std::string reason);
    // A folder name written into the new store: one the ANSI layout could not keep whole is
    // reported written in part, under the node that made it.
    void folderNameWritten(std::string_view name);
    void fail(SaveFailure failure, const store::StoreError& error);
    bool sourceFailed() const { return rules_.source && rules_.source->readFailed(); }
    // Counts the items from cursor on as not written: the source could not be read for them.
    void countNotRead(NodeIndex cursor);
    // Whether the item's folder, met before, holds items of a kind other than mail.
    bool inOtherKindsFolder(NodeIndex cursor) const;
    // The failure a failed read of the source makes of the walk, once it has ended.
    SaveOutcome failOnSourceRead();

    const pst::PstIndex& index_;
    NodeWalk walk_;
    EngineSink& sink_;
    JobControl& control_;
    const SaveJob& job_;
    const SaveWalkRules rules_;
    const DecodeWorkers& workers_;
    FolderRegistry folders_;
    std::optional<std::uint64_t> mailRoot_;  // the source's mail root, mapped onto the top folder
    // Files: the folders between an offline file's mail root and its root folder.
    std::unordered_set<std::uint64_t> aboveMailRoot_;
    store::IMailStore* store_ = nullptr;  // the new store, when saving one
    // The folder being placed, or the item whose path is being opened: what a folder made in
    // the store on the way is reported under.
    NodeIndex makingFor_ = kNoNode;
    bool lostAndFoundRegistered_ = false;
    const bool files_ = IsMailFileSave(job_.format);
    const MailPdfOptions pdf_{.labels = job_.labels,
                              .logoJpeg = job_.logoJpeg,
                              .makeDocument = job_.makePdfDocument,
                              .wrapOutput = job_.sessionOptions.wrapOutput};
    std::map<std::vector<std::string>, ExportPathResult> exportFolders_;
    UniqueExportNames exportNames_;
    SaveJobResult result_;
    // Files written on threads of their own, and the ticket of the item the walk is on.
    std::optional<OrderedWrites> writes_;
    ItemTicket* current_ = nullptr;
    bool walkEnded_ = false;  // a stop was seen as a file before was finished
};

SaveJobResult SaveWalk::run() {
    control_.workerBusy.store(true);
    SaveOutcome outcome = SaveOutcome::FormatNotAvailableYet;
    if (files_)
        outcome = runFiles();
    else if (job_.format == SAVE_ALL_PST)
        outcome = runStore();
    result_.outcome = outcome;
    control_.workerBusy.store(false);
    control_.repairComplete.store(true);
    control_.recoveredTreeReady.store(true);
    sink_.JobDone();
    return std::move(result_);
}

SaveOutcome SaveWalk::runStore() {
    result_.pstPath = UniqueOutputPath(job_.outputPath);
    result_.repairedFolder = RepairedFolderFor(result_.pstPath, job_.startTime);
    if (walk_.first() == kNoNode)
        return SaveOutcome::NothingToSave;
    RemoveDeadSavesLeftoversBeside(result_.pstPath);

    // Only items staged for their parents are held in memory: a mailbox of any size fits.
    store::PstSessionOptions options = job_.sessionOptions;
    options.recentMessagesHeld = 0;
    std::unique_ptr<store::IMailSession> session =
        job_.makeSession ? job_.makeSession() : store::makePstMailSession(options);
    store::IMailStore* store = nullptr;
    StoreFolders found;
    try {
        store = &session->createPstStore(
            result_.pstPath,
            job_.unicodeOutput ? store::PstFormat::Unicode : store::PstFormat::Ansi,
            kStoreDisplayName);
    } catch (const store::StoreError& e) {
        fail(SaveFailure::StoreNotCreated, e);
        return SaveOutcome::Failed;
    }
    try {
        found = FindDeletedItemsFolder(*store);
    } catch (const store::StoreError& e) {
        fail(SaveFailure::NoTopFolder, e);
        return SaveOutcome::Failed;
    }

    store::EmbeddedStaging staging;
    SaveWriting writing =
        writingOver(*session, *store, found.deletedItems, staging, job_.unicodeOutput);
    store_ = store;
    StoreFolderPaths paths(*found.top, *found.root);
    paths.OnFolderMade([this](std::string_view name) { folderNameWritten(name); });
    try {
        findMailRoot();
        writeAll(writing, &paths);
        // Nothing staged stays behind in "Deleted Items", whatever ended the walk.
        DiscardStagedItems(writing);
        // A source that could not be read leaves no file at the name: the save failed.
        if (sourceFailed())
            return failOnSourceRead();
        session->finalize();
    } catch (const store::StoreError& e) {
        // Only failures of the output file itself reach here; the store leaves no file behind.
        fail(IsOutputSizeLimit(e) ? SaveFailure::AnsiSizeLimit : SaveFailure::OutputFile, e);
        session.reset();
        return SaveOutcome::Failed;
    }
    return control_.stopping() ? SaveOutcome::Stopped : CompletedOutcomeOf(result_.counts);
}

SaveOutcome SaveWalk::runFiles() {
    result_.repairedFolder = RepairedFolderFor(job_.outputPath, job_.startTime);
    if (walk_.first() == kNoNode)
        return SaveOutcome::NothingToSave;
    RemoveDeadSavesLeftoversBeside(job_.outputPath);
    // A folder made by an earlier save in the same second is shared, and never removed here.
    std::error_code ec;
    const bool existed =
        fs::symlink_status(result_.repairedFolder, ec).type() != fs::file_type::not_found;
    if (ExportPathResult dated = CreateExportFolders(result_.repairedFolder, {}); !dated.path) {
        result_.failure = SaveFailure::DatedFolder;
        result_.reason = dated.error;
        return SaveOutcome::Failed;
    }
    std::unique_ptr<store::IMailSession> session =
        job_.makeSession ? job_.makeSession()
                         : store::makeFileSession({.labels = job_.labels,
                                                   .wrapOutput = job_.sessionOptions.wrapOutput});
    SaveOutcome outcome = SaveOutcome::Completed;
    try {
        findMailRoot();
        // Embedded messages wait in the session's holding folder until their mail takes them.
        store::IMailStore& holding = session->defaultStore();
        const StoreFolders found = FindDeletedItemsFolder(holding);
        store::EmbeddedStaging staging;
        // Files are always written with Unicode text.
        SaveWriting writing = writingOver(*session, holding, found.deletedItems, staging, true);
        writeAll(writing, nullptr);
        DiscardStagedItems(writing);
        outcome = sourceFailed()        ? failOnSourceRead()
                  : control_.stopping() ? SaveOutcome::Stopped
                                        : CompletedOutcomeOf(result_.counts);
    } catch (const store::StoreError& e) {
        fail(SaveFailure::OutputFile, e);
        outcome = SaveOutcome::Failed;
    }
    // No empty dated folder stays behind a save that made no file.
    if (!existed && result_.counts.filesWritten == 0)
        RemoveEmptyFolderTree(result_.repairedFolder);
    return outcome;
}

void SaveWalk::findMailRoot() {
    mailRoot_ = rules_.ipmSubtreeId;
    if (!mailRoot_) {
        std::vector<std::uint64_t> standard;
        if (rules_.wastebasketId)
            standard.push_back(*rules_.wastebasketId);
        standard.insert(standard.end(), rules_.otherStandardIds.begin(),
                        rules_.otherStandardIds.end());
        mailRoot_ = FindIpmSubtree(walk_, standard);
    }
    if (!files_ || !mailRoot_)
        return;
    // An offline file keeps its mail root below levels of its own ("Root - Mailbox"), or below a
    // root folder with a name: their ids, which files leave out as the new store does. A file
    // whose mail root lies right below its unnamed root folder keeps its layout.
    std::uint64_t id = *mailRoot_;
    for (std::size_t step = 0; step < kMaxLevelsAboveMailRoot; ++step) {
        const NodeIndex at = walk_.tree().findFirst(id);
        if (at == kNoNode)
            break;
        id = walk_[at].nidParent;
        if (id == 0)
            break;
        // The root folder ends the climb, counted above the mail root only with a name.
        if (id == kRootFolderId) {
            if (namedRootFolder())
                aboveMailRoot_.insert(id);
            break;
        }
        if (!aboveMailRoot_.insert(id).second)
            break;
    }
}

bool SaveWalk::namedRootFolder() {
    const NodeIndex at = walk_.tree().findFirst(kRootFolderId);
    if (at == kNoNode)
        return false;
    const std::optional<pst::DecodedItem> root = walk_.decode(at);
    return root && root->pStoreFolder && root->pszDisplayName && !root->pszDisplayName->empty();
}

void SaveWalk::fail(SaveFailure failure, const store::StoreError& error) {
    result_.failure = failure;
    result_.reason = error.cause();
    result_.failedFile = !error.file().empty() ? error.file()
                         : files_              ? result_.repairedFolder
                                               : result_.pstPath;
}

SaveOutcome SaveWalk::failOnSourceRead() {
    result_.failure = SaveFailure::SourceRead;
    result_.reason = rules_.source->readFailureText();
    return SaveOutcome::Failed;
}

void SaveWalk::countNotRead(NodeIndex cursor) {
    for (; cursor != kNoNode; cursor = walk_.next(cursor)) {
        if (pst::nidType(walk_[cursor].nid) != pst::NidType::NormalMessage)
            continue;
        if (job_.partialSelection && !Walked(checkState(cursor), walk_[cursor].nid)) {
            ++out().counts.notSelected;
            continue;
        }
        // Files hold mail only: an item of a folder known to hold other kinds was never to be
        // written.
        if (files_ && inOtherKindsFolder(cursor)) {
            ++out().counts.notMail;
            continue;
        }
        ++out().counts.notWritten;
        ++out().counts.notRead;
    }
}

bool SaveWalk::inOtherKindsFolder(NodeIndex cursor) const {
    const pst::NodeRecord& node = walk_[cursor];
    const std::uint64_t parentId = node.pParent != kNoNode ? walk_[node.pParent].nid : 0;
    const pst::FolderMapNode* folder = parentId != 0 ? folders_.find(parentId) : nullptr;
    return folder && folder->nKind != pst::ITEM_KIND_MAIL && folder->nKind != pst::ITEM_KIND_NONE;
}

std::optional<pst::DecodedItem> SaveWalk::decode(std::optional<DecodeAhead>& ahead,
                                                 NodeIndex cursor) {
    if (ahead)
        if (auto made = ahead->take(cursor))
            return std::move(*made);
    return walk_.decode(cursor);
}

ItemTicket* SaveWalk::ticket() {
    if (current_ || !writes_ || !writes_->newest())
        return current_;
    auto fresh = std::make_unique<ItemTicket>(direct(), false);
    current_ = fresh.get();
    writes_->add(std::move(fresh), false, 0);
    return current_;
}

void SaveWalk::writeAll(SaveWriting& writing, StoreFolderPaths* paths) {
    // Workers decode what the walk below will ask for; they stop when this returns or throws.
    platform::ResidentBudget budget(kSaveResidentBudget);
    std::optional<DecodeAhead> ahead;
    StartDecodeAhead(ahead, walk_.tree(), workers_, [this](NodeIndex at) {
        return !job_.partialSelection || Walked(checkState(at), walk_[at].nid);
    });
    // Files are made and written on threads of their own; a PDF is drawn here.
    if (files_ && workers_.count >= 2 && SaveAsFormatOf(job_.format))
        // Files wait on the disk more than on the processor: a deep queue keeps every writer
        // busy behind a slow file, and its bytes are bounded all the same (each mail counted
        // three times: decoded, as a message and as its file's bytes). Each file ends with a
        // flush, so twice as many writers as workers keep more flushes side by side, which the
        // file system commits together (MSG files of 0.5 GB: 0.52 s against 0.66 s).
        writes_.emplace(OrderedWrites::Limits{.threads = 2 * workers_.count,
                                              .entries = 8 * std::size_t{workers_.count},
                                              .bytes = std::uint64_t{192} << 20},
                        [this] { return control_.stopping(); });
    std::exception_ptr failure;
    try {
        walkNodes(ahead, budget, writing, paths);
    } catch (const store::StoreError&) {
        if (!writes_)
            throw;
        failure = std::current_exception();
    }
    current_ = nullptr;
    if (!writes_)
        return;
    bool whole = false;
    try {
        // A failure of a file before the walk's own ended the walk there.
        whole = writes_->finishAll();
    } catch (...) {
        writes_.reset();
        throw;
    }
    writes_.reset();
    // A stop seen before the walk's failure ended the walk before it.
    if (failure && whole)
        std::rethrow_exception(failure);
}

void SaveWalk::walkNodes(std::optional<DecodeAhead>& ahead, platform::ResidentBudget& budget,
                         SaveWriting& writing, StoreFolderPaths* paths) {
    NodeIndex cursor = walk_.first();
    while (!walkEnded_ && !control_.stopping() && cursor != kNoNode) {
        budget.check();
        current_ = nullptr;
        if (writes_ && !writes_->finishReady())
            break;
        const pst::NodeRecord& node = walk_[cursor];
        const bool isMessage = IsMessageNode(node.nid);
        const int state = job_.partialSelection ? checkState(cursor) : kCheckChecked;
        if (!Walked(state, node.nid)) {
            if (isMessage)
                ++out().counts.notSelected;
            cursor = walk_.next(cursor);
            continue;
        }
        std::optional<pst::DecodedItem> item = decode(ahead, cursor);
        // Zeros stand where the read failed: nothing decoded from here on is the file's.
        if (sourceFailed()) {
            countNotRead(cursor);
            break;
        }
        if (!item) {
            if (isMessage) {
                // The item is lost to the save whatever the file does: never a whole save.
                SaveCounts& counts = out().counts;
                ++counts.nodesNotDecoded;
                ++counts.notWritten;
                ++counts.notRead;
                control_.counters.failed.fetch_add(1, std::memory_order_relaxed);
            }
            cursor = walk_.next(cursor);
            continue;
        }
        if (item->pStoreFolder) {
            placeFolder(cursor, *item, paths);
            cursor = node.pFirstChild != kNoNode ? node.pFirstChild : walk_.next(cursor);
            continue;
        }
        // A partly checked folder holds its checked children only, never its own items.
        if (state != kCheckChecked) {
            cursor = walk_.next(cursor);
            continue;
        }
        if (files_ && item->nItemKind != pst::ITEM_KIND_NONE && HasListableContent(*item)) {
            if (item->nItemKind == pst::ITEM_KIND_MAIL)
                writeMailFile(writing, cursor, *item);
            else
                ++out().counts.notMail;
        } else if (item->nItemKind == pst::ITEM_KIND_OTHER)
            ++out().counts.withoutWriter;
        else if (item->nItemKind != pst::ITEM_KIND_NONE && HasListableContent(*item))
            writeItem(writing, *paths, cursor, *item);
        cursor = walk_.next(cursor);
    }
}

int SaveWalk::checkState(NodeIndex cursor) const {
    const pst::NodeRecord& node = walk_[cursor];
    const std::uint64_t parentId =
        rules_.advanceRules ? walk_.parentRecordId(cursor) : node.nidParent;
    return FindFolderCheckState(*job_.partialSelection, control_.stopping(), node.nid, parentId);
}

void SaveWalk::placeFolder(NodeIndex cursor, const pst::DecodedItem& item,
                           StoreFolderPaths* paths) {
    if (!item.pszDisplayName)
        return;
    const pst::NodeRecord& node = walk_[cursor];
    const bool hasParent = node.pParent != kNoNode;
    const bool hasChild = node.pFirstChild != kNoNode;
    std::uint64_t parentId = node.nidParent;
    bool made = false;
    if (rules_.advanceRules) {
        parentId = walk_.parentRecordId(cursor);
        folders_.push(node.nid, parentId, *item.pszDisplayName, item.nItemKind);
        made = hasParent && parentId != 0;
    } else {
        const bool selectedByKey =
            !job_.partialSelection ||
            Selected(FindFolderCheckStateByKey(*job_.partialSelection, control_.stopping(),
                                               node.nid, node.nidParent));
        if (folders_.find(node.nid) || !(hasParent || (hasChild && selectedByKey)))
            return;
        folders_.push(node.nid, node.nidParent, *item.pszDisplayName, item.nItemKind);
        made = (hasParent || (hasChild && node.cChildren > 0)) && node.nidParent != 0;
    }
    if (!made)
        return;
    NameList path;
    bool outside = false;
    climb(node.nid, path, &outside);
    // Files: a folder is made by its first file, so that none is left empty.
    if (!paths)
        return;
    makingFor_ = cursor;
    try {
        nameWastebasket(node, path, outside);
        paths->ResolveStoreFolderPath(path, FolderClassOfFolderKind(item.nItemKind), outside);
    } catch (const store::StoreError& e) {
        // A folder the store refuses is made again, or refused again, by its first item.
        if (IsOutputFailure(e))
            throw;
    }
}

void SaveWalk::folderNameWritten(std::string_view name) {
    if (job_.unicodeOutput || !store::ansiReplaces(name))
        return;
    ItemSaveResult save;
    save.status = ItemSaveStatus::WrittenInPart;
    save.leftOut.emplace_back(kTextReplaced);
    WalkOutputs o = out();
    ++o.counts.textReplaced;
    o.items.push_back(
        SaveItemReport{MakeItemHandle(index_, makingFor_), 0, std::string(name), save, true});
}

bool SaveWalk::isTop(std::uint64_t folderId) const {
    // Files of a file whose mail root lies right below its root folder mirror the whole folder
    // path, the mail root's own name included. Below levels of an offline file's own, the mail
    // root becomes the new store's top folder, and the top level of files named alike. Without a
    // mail root, the root folder is the top: every folder stays in sight under its own name.
    if (files_)
        return !aboveMailRoot_.empty() && folderId == mailRoot_;
    return folderId == mailRoot_.value_or(kRootFolderId);
}

void SaveWalk::nameWastebasket(const pst::NodeRecord& node, const NameList& path, bool outside) {
    if (!store_ || outside || rules_.wastebasketId != node.nid || path.nodes().size() != 1)
        return;
    const std::string name = StoreFolderName(path.nodes().front().name);
    if (name.empty())
        return;
    try {
        store_->nameWastebasket(name);
    } catch (const store::StoreError& e) {
        // A name the store refuses leaves the folder its own: the source's is made beside it.
        if (IsOutputFailure(e))
            throw;
        return;
    }
    // The store's own folder takes the name: the path finds it and makes none.
    folderNameWritten(name);
}

bool SaveWalk::climb(std::uint64_t folderId, NameList& path, bool* outside) const {
    // Ids come from the file and from the Advance registrations (5 under 5): a cycle ends the
    // climb where it closes.
    std::unordered_set<std::uint64_t> visited;
    std::vector<std::string_view> names;
    std::uint64_t id = folderId;
    bool complete = true;
    while (id != 0 && visited.insert(id).second) {
        if (isTop(id)) {
            if (files_)
                names.push_back(kFilesTopFolderName);
            break;
        }
        if (aboveMailRoot_.contains(id))
            break;
        if (isOutsideRoot(id)) {
            if (outside)
                *outside = true;
            break;
        }
        const pst::FolderMapNode* folder = folders_.find(id);
        if (!folder) {
            complete = false;
            break;
        }
        if (files_ && isUnnamedRoot(id, *folder))
            break;
        names.push_back(folder->szName);
        id = folder->nParentNodeId;
    }
    // Innermost first onto the head: the list reads outermost first.
    for (std::string_view name : names)
        PushNameRecord(path, name);
    return complete;
}

void SaveWalk::registerLostAndFound(std::uint64_t parentId) {
    if (!folders_.find(kLostAndFoundNodeId))
        folders_.push(kLostAndFoundNodeId, parentId, kLostAndFoundName, pst::ITEM_KIND_MAIL);
}

void SaveWalk::registerLostAndFoundSubfolder(std::uint64_t missingId) {
    if (folders_.find(missingId))
        return;
    const std::uint64_t parentId = rules_.advanceRules ? missingId : kLostAndFoundNodeId;
    folders_.push(missingId, parentId, LostAndFoundSubfolderName(missingId), pst::ITEM_KIND_MAIL);
}

std::optional<ItemPlace> SaveWalk::placeItem(NodeIndex cursor, const pst::DecodedItem& item) {
    const pst::NodeRecord& node = walk_[cursor];
    ItemPlace place;
    if (node.pParent == kNoNode && !item.pMessage)
        return std::nullopt;
    if (rules_.advanceRules) {
        placeItemAdvance(cursor, place);
        return place;
    }
    if (node.pParent != kNoNode) {
        const std::uint64_t parentId = walk_[node.pParent].nid;
        if (const pst::FolderMapNode* folder = folders_.find(parentId)) {
            place.status.folderName = folder->szName;
            place.plainMailFolder = !climb(parentId, place.path, &place.outside);
            return place;
        }
        place.plainMailFolder = !folders_.find(kLostAndFoundNodeId);
        registerLostAndFound(0);
        registerLostAndFoundSubfolder(parentId);
        PushNameRecord(place.path, LostAndFoundSubfolderName(parentId));
        PushNameRecord(place.path, kLostAndFoundName);
        return place;
    }
    place.plainMailFolder = true;
    registerLostAndFound(0);
    if (node.nidParent != 0) {
        registerLostAndFoundSubfolder(node.nidParent);
        PushNameRecord(place.path, LostAndFoundSubfolderName(node.nidParent));
    }
    PushNameRecord(place.path, kLostAndFoundName);
    return place;
}

// The Advance rules: an item whose folder is unknown goes into "Lost&Found_%x" directly below the
// top folder, one without a parent record and without a parent id into "Lost&Found".
void SaveWalk::placeItemAdvance(NodeIndex cursor, ItemPlace& place) {
    const pst::NodeRecord& node = walk_[cursor];
    if (node.pParent != kNoNode) {
        const std::uint64_t parentId = walk_[node.pParent].nid;
        if (const pst::FolderMapNode* folder = folders_.find(parentId)) {
            place.status.folderName = folder->szName;
            place.plainMailFolder = !climb(parentId, place.path, &place.outside);
            return;
        }
    }
    place.plainMailFolder = true;
    if (node.pParent != kNoNode || node.nidParent != 0) {
        registerLostAndFoundSubfolder(node.nidParent);
        PushNameRecord(place.path, LostAndFoundSubfolderName(node.nidParent));
        return;
    }
    if (!lostAndFoundRegistered_) {
        lostAndFoundRegistered_ = true;
        registerLostAndFound(kLostAndFoundNodeId);
    }
    PushNameRecord(place.path, kLostAndFoundName);
}

void SaveWalk::writeItem(SaveWriting& writing, StoreFolderPaths& paths, NodeIndex cursor,
                         const pst::DecodedItem& item) {
    std::optional<ItemPlace> place = placeItem(cursor, item);
    if (!place)
        return;
    sink_.FolderStatus(place->status);
    const std::string_view folderClass =
        place->plainMailFolder ? std::string_view("IPF.Note") : FolderClassOfKind(item.nItemKind);
    const pst::NodeRecord& node = walk_[cursor];
    makingFor_ = node.pParent != kNoNode ? node.pParent : cursor;
    store::IMailFolder* folder = nullptr;
    try {
        folder = paths.OpenStoreFolderByPath(place->path, folderClass, place->outside);
    } catch (const store::StoreError& e) {
        if (IsOutputFailure(e))
            throw;
        notWritten(cursor, item, std::string("its folder could not be made: ") + e.userText());
        return;
    }
    WriteWalkItem(writing, *folder, item, MakeItemHandle(index_, cursor));
}

const ExportPathResult& SaveWalk::exportFolderFor(const NameList& path) {
    std::vector<std::string> names;
    for (const NameListNode& node : path.nodes())
        names.push_back(node.name);
    auto [it, added] = exportFolders_.try_emplace(std::move(names));
    if (added) {
        it->second = CreateExportFolders(result_.repairedFolder, it->first);
        // A destination that refuses folders refuses every file too: the save ends as it does
        // when a file fails so.
        if (!it->second.path && IsDestinationErrorNumber(it->second.errorNumber)) {
            fs::path folder = result_.repairedFolder;
            for (const std::string& name : it->first)
                folder /= ExportFolderName(name);
            throw store::StoreError(store::StoreErrorCode::OutputFile, it->second.error,
                                    it->second.errorNumber, folder);
        }
        if (!it->second.path)
            out().folderFailures.push_back(it->second.error);
        else if (ItemTicket* t = ticket())
            t->madeFolder(*it->second.path);
    }
    return it->second;
}

void SaveWalk::writeMailFile(SaveWriting& writing, NodeIndex cursor, pst::DecodedItem& item) {
    std::optional<ItemPlace> place = placeItem(cursor, item);
    if (!place)
        return;
    if (writes_) {
        startMailFile(writing, cursor, item, *place);
        return;
    }
    sink_.FolderStatus(place->status);
    const ExportPathResult& folder = exportFolderFor(place->path);
    if (!folder.path) {
        notWritten(cursor, item, "its folder could not be made: " + folder.error);
        return;
    }
    const MailFileTarget target = mailFileTarget(*folder.path);
    std::optional<fs::path> written;
    WriteWalkItemWith(writing, item, MakeItemHandle(index_, cursor),
                      [&](ItemWrite& write) { WriteMailFile(write, target, written); });
    if (written)
        ++result_.counts.filesWritten;
}

MailFileTarget SaveWalk::mailFileTarget(const fs::path& exportFolder) {
    return {.format = job_.format,
            .datedFolder = result_.repairedFolder,
            .exportFolder = exportFolder,
            .reportRow = true,
            .pdf = &pdf_,
            .names = &exportNames_};
}

void SaveWalk::startMailFile(SaveWriting& writing, NodeIndex cursor, pst::DecodedItem& item,
                             const ItemPlace& place) {
    auto ticket = std::make_unique<ItemTicket>(direct(), true);
    current_ = ticket.get();
    bool toWrite = false;
    try {
        ticket->outputs().sink.FolderStatus(place.status);
        const ExportPathResult& folder = exportFolderFor(place.path);
        if (!folder.path) {
            notWritten(cursor, item, "its folder could not be made: " + folder.error);
        } else {
            ticket->keep(std::move(item));
            toWrite = ticket->start(writing, MakeItemHandle(index_, cursor),
                                    mailFileTarget(*folder.path));
        }
    } catch (...) {
        // What was told before the failure is told in its turn; the mail is not written.
        ticket->dropWrite();
        current_ = nullptr;
        writes_->add(std::move(ticket), false, 0);
        throw;
    }
    const std::uint64_t bytes = toWrite ? ticket->heldBytes() : 0;
    current_ = nullptr;
    if (!writes_->add(std::move(ticket), toWrite, bytes))
        walkEnded_ = true;
}

void SaveWalk::notWritten(NodeIndex cursor, const pst::DecodedItem& item, std::string reason) {
    ItemSaveResult save;
    save.status = ItemSaveStatus::NotWritten;
    save.reason = std::move(reason);
    ItemDoneRecord done;
    done.kind = item.nItemKind;
    done.subject = SubjectOf(item);
    done.item = MakeItemHandle(index_, cursor);
    done.save = save;
    WalkOutputs o = out();
    o.sink.ItemDone(done);
    ++o.counts.notWritten;
    o.items.push_back(
        SaveItemReport{done.item, done.kind, done.subject.value_or(std::string()), save, false});
}

}  // namespace

SaveJobResult RunSaveWalk(const pst::PstIndex& index, NodeDecoding& decoder, EngineSink& sink,
                          JobControl& control, const SaveJob& job, const SaveWalkRules& rules,
                          const DecodeWorkers& workers) {
    return SaveWalk(index, decoder, sink, control, job, rules, workers).run();
}

}  // namespace velmarq::engine
