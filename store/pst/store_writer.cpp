#include "store/pst/store_writer.h"

#include <algorithm>

#include "store/model/entry_id.h"
#include "store/model/guid.h"
#include "store/model/prop_tags.h"
#include "store/model/utf.h"
#include "store/pst/message_writer.h"
#include "store/pst/name_map_writer.h"
#include "store/pst/prop_bytes.h"
#include "store/pst/table_templates.h"

namespace velmarq::store {

namespace {

// PidLidReminderSet.
constexpr std::uint32_t kLidReminderSet = 0x8503;
constexpr PropTag PR_RECORD_KEY = 0x0FF90102;
constexpr PropTag PR_CONTENT_COUNT = 0x36020003;
constexpr PropTag PR_CONTENT_UNREAD = 0x36030003;
constexpr PropTag PR_SUBFOLDERS = 0x360A000B;
constexpr PropTag PR_CONTAINER_CLASS = 0x3613001F;
constexpr PropTag PR_VALID_FOLDER_MASK = 0x35DF0003;
constexpr PropTag PR_IPM_SUBTREE_ENTRYID = 0x35E00102;
constexpr PropTag PR_IPM_WASTEBASKET_ENTRYID = 0x35E30102;
constexpr PropTag PR_FINDER_ENTRYID = 0x35E70102;
constexpr PropTag PR_PST_PASSWORD = 0x67FF0003;
// The store's folders named above are present: IPM subtree, wastebasket and finder.
constexpr std::int32_t kValidFolders = 0x01 | 0x08 | 0x80;
constexpr std::int32_t MSGFLAG_READ = 0x01;

ContextProperty prop(PropTag tag, const PropValue& value) {
    return {tagId(tag), tagType(tag), pstValueBytes(value, tagType(tag))};
}

std::optional<std::vector<std::uint8_t>> bytesOf(PropTag tag, const PropValue& value) {
    return pstValueBytes(value, tagType(tag));
}

std::int32_t readLe32(const std::vector<std::uint8_t>& b) {
    return static_cast<std::int32_t>(std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 |
                                     std::uint32_t{b[2]} << 16 | std::uint32_t{b[3]} << 24);
}

}  // namespace

PstStoreWriter::PstStoreWriter(std::unique_ptr<NdbWriter> ndb, std::string displayName,
                               const Guid& recordKey, const std::filesystem::path& scratchFolder)
    : ndb_(std::move(ndb)),
      displayName_(std::move(displayName)),
      recordKey_(recordKey),
      rows_(scratchFolder) {
    if (!scratchFolder.empty())
        ndb_->keepBlockListIn(scratchFolder);
    root_ = newFolder(kRootFolderNid, kRootFolderNid, SIZE_MAX, "", "");
    const auto child = [&](FolderId parent, std::string name, std::string cls) {
        return newFolder(nids_.next(NidType::NormalFolder), folders_[parent].nid, parent,
                         std::move(name), std::move(cls));
    };
    ipmSubtree_ = child(root_, "Top of Personal Folders", "");
    searchRoot_ = child(root_, "Search Root", "");
    wastebasket_ = child(ipmSubtree_, "Deleted Items", "IPF.Note");
    // Readers refuse a name-to-id map whose entry stream is empty, as it is in a store whose
    // items use no named property: one entry that Outlook's own stores always hold keeps it
    // readable.
    names_.idFor(NamedPropKey::lid(PSETID_Common, kLidReminderSet));
}

PstStoreWriter::~PstStoreWriter() {
    abort();
}

PstStoreWriter::FolderId PstStoreWriter::newFolder(std::uint32_t nid, std::uint32_t parentNid,
                                                   FolderId parent, std::string name,
                                                   std::string cls) {
    const FolderId id = folders_.size();
    folders_.push_back({nid, parentNid, std::move(name), std::move(cls), {}, {}, 0});
    if (parent != SIZE_MAX)
        folders_[parent].children.push_back(id);
    return id;
}

PstStoreWriter::FolderId PstStoreWriter::addFolder(FolderId parent, std::string name,
                                                   std::string containerClass) {
    return newFolder(nids_.next(NidType::NormalFolder), folders_.at(parent).nid, parent,
                     std::move(name), std::move(containerClass));
}

std::optional<PstStoreWriter::FolderId> PstStoreWriter::findFolder(FolderId parent,
                                                                   std::string_view name) const {
    for (const FolderId child : folders_.at(parent).children)
        if (utf::equalsIgnoreAsciiCase(folders_[child].name, name))
            return child;
    return std::nullopt;
}

std::uint32_t PstStoreWriter::saveMessage(FolderId folder, const MapiMessage& message,
                                          std::uint32_t replacing) {
    Folder& f = folders_.at(folder);
    if (replacing)
        removeMessage(replacing);
    const std::uint32_t nid = replacing ? replacing : nids_.next(NidType::NormalMessage);
    const WrittenMessage written = writeMessage(*ndb_, nids_, names_, message);
    const pst::NbtEntry entry{nid, written.bidData, written.bidSub, f.nid};
    ndb_->addNode(entry);
    const RowSpill::Ref row =
        rows_.put(contentsRow(written, nid, tableColumns(TableKind::Contents)));
    bool unread = false;
    for (const auto& p : written.properties)
        if (p.id == tagId(PR_MESSAGE_FLAGS) && p.bytes.size() == 4)
            unread = (readLe32(p.bytes) & MSGFLAG_READ) == 0;
    f.rows.push_back(row);
    f.unread += unread ? 1 : 0;
    messages_[nid] = {folder, entry, unread};
    return nid;
}

bool PstStoreWriter::removeMessage(std::uint32_t nid) {
    const auto it = messages_.find(nid);
    if (it == messages_.end())
        return false;
    Folder& f = folders_[it->second.folder];
    ndb_->removeNode(it->second.entry);
    std::erase_if(f.rows, [&](const RowSpill::Ref& r) { return r.rowId == nid; });
    f.unread -= it->second.unread ? 1 : 0;
    messages_.erase(it);
    return true;
}

void PstStoreWriter::writeFolder(const Folder& folder) {
    NodeBuilder node(*ndb_, nids_);
    std::vector<ContextProperty> props{
        prop(PR_DISPLAY_NAME, folder.name),
        prop(PR_CONTENT_COUNT, static_cast<std::int32_t>(folder.rows.size())),
        prop(PR_CONTENT_UNREAD, folder.unread),
        prop(PR_SUBFOLDERS, !folder.children.empty()),
    };
    if (!folder.cls.empty())
        props.push_back(prop(PR_CONTAINER_CLASS, folder.cls));
    ndb_->addNode(
        {folder.nid, writePropertyContext(node, props), node.finishSubnodes(), folder.parentNid});

    const auto hierarchyColumns = tableColumns(TableKind::Hierarchy);
    std::vector<TableRow> hierarchy;
    for (const FolderId c : folder.children) {
        const Folder& child = folders_[c];
        TableRow row;
        row.rowId = child.nid;
        for (const auto& col : hierarchyColumns) {
            const PropTag tag = makeTag(col.id, col.type);
            switch (tag) {
                case PR_DISPLAY_NAME:
                    row.cells.push_back(bytesOf(tag, child.name));
                    break;
                case PR_CONTENT_COUNT:
                    row.cells.push_back(bytesOf(tag, static_cast<std::int32_t>(child.rows.size())));
                    break;
                case PR_CONTENT_UNREAD:
                    row.cells.push_back(bytesOf(tag, child.unread));
                    break;
                case PR_SUBFOLDERS:
                    row.cells.push_back(bytesOf(tag, !child.children.empty()));
                    break;
                case PR_CONTAINER_CLASS:
                    row.cells.push_back(child.cls.empty() ? std::nullopt : bytesOf(tag, child.cls));
                    break;
                default:
                    row.cells.push_back(std::nullopt);
            }
        }
        hierarchy.push_back(std::move(row));
    }
    const auto table = [&](NidType type, TableKind kind, std::span<const TableRow> rows) {
        NodeBuilder t(*ndb_, nids_);
        const std::uint64_t bidData = writeTableContext(t, tableColumns(kind), rows);
        ndb_->addNode({folderTableNid(folder.nid, type), bidData, t.finishSubnodes(), 0});
    };
    table(NidType::HierarchyTable, TableKind::Hierarchy, hierarchy);
    table(NidType::ContentsTable, TableKind::Contents, rows_.get(folder.rows));
    table(NidType::AssocContentsTable, TableKind::AssocContents, {});
}

void PstStoreWriter::writeStoreNode() {
    const auto id = [&](FolderId f) { return makeMessageEntryId(recordKey_, folders_[f].nid); };
    const auto key = recordKey_.bytes();
    std::vector<ContextProperty> props{
        prop(PR_RECORD_KEY, Bytes(key.begin(), key.end())),
        prop(PR_DISPLAY_NAME, displayName_),
        prop(PR_VALID_FOLDER_MASK, kValidFolders),
        prop(PR_IPM_SUBTREE_ENTRYID, id(ipmSubtree_)),
        prop(PR_IPM_WASTEBASKET_ENTRYID, id(wastebasket_)),
        prop(PR_FINDER_ENTRYID, id(searchRoot_)),
        prop(PR_PST_PASSWORD, std::int32_t{0}),
    };
    NodeBuilder node(*ndb_, nids_);
    ndb_->addNode({kMessageStoreNid, writePropertyContext(node, props), node.finishSubnodes(), 0});
}

void PstStoreWriter::writeTemplates() {
    const auto folderTemplate = [&](std::uint32_t nid) {
        const std::vector<ContextProperty> props{
            prop(PR_CONTENT_COUNT, std::int32_t{0}),
            prop(PR_CONTENT_UNREAD, std::int32_t{0}),
            prop(PR_SUBFOLDERS, false),
        };
        NodeBuilder node(*ndb_, nids_);
        ndb_->addNode({nid, writePropertyContext(node, props), node.finishSubnodes(), 0});
    };
    folderTemplate(kNormalFolderTemplateNid);
    folderTemplate(kSearchFolderTemplateNid);

    const std::pair<std::uint32_t, TableKind> tables[] = {
        {kHierarchyTableTemplateNid, TableKind::Hierarchy},
        {kContentsTableTemplateNid, TableKind::Contents},
        {kAssocContentsTableTemplateNid, TableKind::AssocContents},
        {kSearchContentsTableTemplateNid, TableKind::SearchContents},
        {kAttachmentTableNid, TableKind::Attachments},
        {kRecipientTableNid, TableKind::Recipients},
    };
    for (const auto& [nid, kind] : tables) {
        NodeBuilder node(*ndb_, nids_);
        const std::uint64_t bidData = writeTableContext(node, tableColumns(kind), {});
        ndb_->addNode({nid, bidData, node.finishSubnodes(), 0});
    }
    // The search queues and lists start empty: nodes without data.
    for (const std::uint32_t nid :
         {kSearchManagementQueueNid, kSearchActivityListNid, kSearchDomainObjectNid,
          kSearchGathererQueueNid, kSearchGathererDescriptorNid, kSearchGathererFolderQueueNid})
        ndb_->addNode({nid, 0, 0, 0});
}

void PstStoreWriter::finalize() {
    try {
        for (const Folder& folder : folders_)
            writeFolder(folder);
        writeStoreNode();
        const pst::SlEntry map = writeNameToIdMap(*ndb_, nids_, names_);
        ndb_->addNode({map.nid, map.bidData, map.bidSub, 0});
        writeTemplates();
        ndb_->finalize(nids_.counters());
    } catch (...) {
        // A store that cannot be completed is not left half-written beside its final name.
        abort();
        throw;
    }
}

void PstStoreWriter::abort() noexcept {
    if (ndb_ && !ndb_->finalized())
        ndb_->abort();
}

}  // namespace velmarq::store
