#include "app/filing/item_filer.h"

#include <algorithm>
#include <variant>

#include "engine/core/item_handle.h"
#include "engine/core/lost_and_found.h"
#include "pst/item/decoded_item.h"
#include "res/strings.h"

namespace velmarq::app {
namespace {

constexpr int kInboxText = 467;
constexpr int kCalendarText = 468;
constexpr int kContactsText = 469;
constexpr int kTasksText = 470;
constexpr int kNotesText = 471;
constexpr int kJournalText = 472;

constexpr int kItemsPerCaptionUpdate = 500;
constexpr int kProgressEnd = 100;
constexpr int kItemsShowingPanes = 5;

// A folder an orphan may turn into a mail folder: one with nothing filed yet, or with rows.
bool TakesMailRows(const itemsintreeview& folder) {
    return std::holds_alternative<std::monostate>(folder.pItems) ||
           std::holds_alternative<MailChain>(folder.pItems);
}

// True for a byte that starts a character in UTF-8 (or stands alone in a damaged text).
bool StartsCharacter(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
}

bool IsLostAndFoundName(std::string_view name) {
    return name.find(engine::kLostAndFoundName) != std::string_view::npos;
}

template <class T, class Variant>
const T* FieldsAs(const Variant& fields) {
    return std::get_if<T>(&fields);
}

// The record's text field when it carries fields of type T and the text is not empty, else the
// kind's name. Only the record's own fields are read, never another kind's.
template <class T, class Variant>
std::string TextOr(const Variant& fields, std::string T::*text, int fallback) {
    const T* f = FieldsAs<T>(fields);
    if (f && !(f->*text).empty())
        return f->*text;
    return std::string(res::StringText(fallback));
}

// The Subject of a row filed for an item that is not a mail.
std::string SpecialRowSubject(const engine::SpecialItemRowRecord& row) {
    switch (row.kind) {
        case pst::ITEM_KIND_APPOINTMENT:
            return TextOr(row.fields, &engine::RecoveredCalendarItem::strSubject, kCalendarText);
        case pst::ITEM_KIND_CONTACT:
        case pst::ITEM_KIND_DIST_LIST:
            return TextOr(row.fields, &engine::ContactsDetailsData::strName, kContactsText);
        case pst::ITEM_KIND_JOURNAL:
            return TextOr(row.fields, &engine::TasksJournalItems::strSubject, kJournalText);
        case pst::ITEM_KIND_STICKY_NOTE:
            return TextOr(row.fields, &engine::NoteRow::strNoteSubject, kNotesText);
        case pst::ITEM_KIND_TASK:
            return TextOr(row.fields, &engine::TasksJournalItems::strSubject, kTasksText);
        default:
            return {};
    }
}

MailItemSummary SpecialRow(const engine::SpecialItemRowRecord& row) {
    MailItemSummary summary;
    summary.nKind = row.kind;
    // Not high importance, read: how the mail view shows a row that is not a mail.
    summary.chImportance = '1';
    summary.chReadState = '1';
    summary.strSubject = SpecialRowSubject(row);
    summary.strText = row.strItemText;
    summary.nAttachments = 0;
    if (const auto* appointment = FieldsAs<engine::RecoveredCalendarItem>(row.fields);
        appointment && row.kind == pst::ITEM_KIND_APPOINTMENT && appointment->dtStart)
        summary.ftTime = engine::ItemTimeFromFileTime(*appointment->dtStart);
    summary.nItemRef = row.item;
    return summary;
}

MailItemSummary MailRow(const engine::ItemRowRecord& row) {
    MailItemSummary summary;
    summary.nKind = pst::ITEM_KIND_MAIL;
    summary.chImportance = row.chImportance;
    summary.chReadState = row.chReadState;
    summary.strFrom = KeptRowText(row.pszFrom);
    summary.strTo = KeptRowText(row.pszTo);
    summary.strSubject = KeptRowText(row.pszSubject.value_or(std::string()));
    summary.nAttachments = row.nAttachments;
    summary.ftTime = row.ftTime;
    summary.nItemRef = row.item;
    return summary;
}

// Appends an entry to a folder's container of type Entries when the record carries fields of
// the kind the entries hold; false otherwise (nothing changes).
template <class Fields, class Entries, class Variant>
bool AppendFields(FolderContainer& container, const Variant& fields,
                  const engine::ItemHandle& item) {
    const Fields* f = FieldsAs<Fields>(fields);
    Entries* entries = std::get_if<Entries>(&container);
    if (!f || !entries)
        return false;
    entries->push_back({*f, item});
    return true;
}

// Files the record in a folder of a kind of its own; false when the folder takes nothing from
// it.
bool FileInKindFolder(itemsintreeview& folder, const engine::SpecialItemRowRecord& row) {
    switch (folder.nItemType) {
        case kCalendarFolderType:
            return AppendFields<engine::RecoveredCalendarItem, CalendarItems>(
                EnsureContainer(folder), row.fields, row.item);
        case kContactsFolderType:
            return AppendFields<engine::ContactsDetailsData, ContactItems>(EnsureContainer(folder),
                                                                           row.fields, row.item);
        case kNotesFolderType: {
            if (row.strItemText.empty() || !FieldsAs<engine::NoteRow>(row.fields))
                return false;
            auto* texts = std::get_if<NoteTexts>(&EnsureContainer(folder));
            if (texts)
                texts->push_back(row.strItemText);
            return texts != nullptr;
        }
        case kJournalFolderType:
        case kTasksFolderType:
            return !row.strItemText.empty() &&
                   AppendFields<engine::TasksJournalItems, TaskJournalItems>(
                       EnsureContainer(folder), row.fields, row.item);
        default:
            return false;
    }
}

}  // namespace

std::string FolderCountText::label() const {
    return name + " (" + std::to_string(count) + ")";
}

ProgressStep NextProgressStep(int count, std::optional<int> loadPercent) {
    ProgressStep step;
    step.showPanes = count < kItemsShowingPanes;
    step.nextCount = count + 1;
    if (loadPercent)
        step.position = std::clamp(*loadPercent, 0, kProgressEnd);
    return step;
}

bool CaptionsDue(const KindCounts& counts) {
    const std::uint64_t sum = counts.m_nMailCount + counts.m_nContactCount +
                              counts.m_nCalendarCount + counts.m_nTaskCount +
                              counts.m_nJournalCount + counts.m_nNoteCount;
    return sum % kItemsPerCaptionUpdate == 0;
}

std::string KeptRowText(std::string_view text) {
    constexpr std::size_t kWholeBelow = 251;
    constexpr std::size_t kKept = 249;
    std::size_t characters = 0;
    std::size_t cut = text.size();  // where the 250th character starts
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!StartsCharacter(text[i]))
            continue;
        if (characters == kKept)
            cut = i;
        if (++characters == kWholeBelow)
            return std::string(text.substr(0, cut));
    }
    return std::string(text);
}

itemsintreeview* ItemFiler::FolderOf(const pst::PstIndex* index, const engine::ItemHandle& item,
                                     bool lostAndFound) {
    const pst::NodeRecord* node = index ? engine::ResolveItemHandle(*index, item) : nullptr;
    if (!node)
        return nullptr;
    if (lostAndFound)
        return OrphanFolder(node->nidParent);
    const pst::NodeTree& nodes = index->nodes();
    if (node->pParent == pst::kNoNode || node->pParent >= nodes.size())
        return m_state.m_pLostFoundFolder;
    ++m_nSteps;
    itemsintreeview* folder = m_state.FindFolder(nodes[node->pParent].nid);
    return folder ? folder : m_state.m_pLostFoundFolder;
}

// An orphan's folder: the "Lost&Found" folder made for its missing parent, found by that id in
// the folder list first ("Advance Scan" makes its folders with their own id as parent, so they
// are not in the Lost&Found list), then in the Lost&Found list; else "Lost&Found" itself. A
// folder of the file that merely has that id is not taken: the orphan's folder is unknown.
itemsintreeview* ItemFiler::OrphanFolder(std::uint64_t parentId) {
    itemsintreeview* folder = nullptr;
    if (parentId != 0) {
        ++m_nSteps;
        folder = m_state.FindFolder(parentId);
        if (folder && !IsLostAndFoundName(folder->name)) {
            // Only a second folder of the same id can match: walk the list only then.
            folder = nullptr;
            for (itemsintreeview* candidate : m_state.m_arrLostFoundFolders) {
                ++m_nSteps;
                if (candidate->nFolderId == parentId) {
                    folder = candidate;
                    break;
                }
            }
        }
    }
    // A folder already holding entries of another kind keeps them: making it a mail folder would
    // read those entries as rows.
    if (!folder || !TakesMailRows(*folder))
        folder = m_state.m_pLostFoundFolder;
    if (folder && TakesMailRows(*folder))
        folder->nItemType = kMailFolderType;
    return folder;
}

FolderCountText ItemFiler::Counted(itemsintreeview& folder) {
    ++folder.nItemCount;
    return {folder.hItem, folder.name, folder.nItemCount};
}

MailFiled ItemFiler::FileMail(const pst::PstIndex* index, const engine::ItemRowRecord& row) {
    MailFiled filed{row, std::nullopt};
    itemsintreeview* folder = FolderOf(index, row.item, row.lostAndFound);
    m_state.m_pCurrentFolder = folder;
    if (!folder || folder->nItemType != kMailFolderType)
        return filed;
    auto* chain = std::get_if<MailChain>(&EnsureContainer(*folder));
    if (!chain)
        return filed;
    if (!m_state.m_pFirstInboxFolder && folder->name == res::StringText(kInboxText))
        m_state.m_pFirstInboxFolder = folder;
    ++m_nSteps;
    chain->push_back(MailRow(row));
    filed.folderCount = Counted(*folder);
    return filed;
}

std::optional<FolderCountText> ItemFiler::FileSpecialItem(const pst::PstIndex* index,
                                                          const engine::SpecialItemRowRecord& row) {
    if (m_state.m_bSingleItemMode)
        return std::nullopt;
    itemsintreeview* folder = FolderOf(index, row.item, row.lostAndFound);
    m_state.m_pCurrentFolder = folder;
    if (!folder)
        return std::nullopt;
    if (folder->nItemType == kMailFolderType) {
        auto* chain = std::get_if<MailChain>(&EnsureContainer(*folder));
        if (!chain)
            return std::nullopt;
        ++m_nSteps;
        chain->push_back(SpecialRow(row));
        return Counted(*folder);
    }
    if (!FileInKindFolder(*folder, row))
        return std::nullopt;
    ++m_nSteps;
    return Counted(*folder);
}

ItemListed ItemFiler::ListItem(const engine::ItemDoneRecord& item) {
    ItemListed listed;
    if (item.kind > pst::ITEM_KIND_MAIL) {
        engine::ItemRowRecord row;
        row.nKind = item.kind;
        row.pszSubject = item.subject;
        row.item = item.item;
        row.nAttachments = 0;
        listed.scanListRow = std::move(row);
    }
    listed.logText = item.subject;
    listed.logNumber = m_state.m_nRepairedCount++;
    listed.logAttachments = item.attachmentCount;
    listed.logKind = item.kind;
    if (!m_state.m_bSingleItemMode) {
        listed.progress = NextProgressStep(m_state.m_nProgressItemCount, m_state.LoadPercent());
        m_state.m_nProgressItemCount = listed.progress->nextCount;
    }
    return listed;
}

void NoteLostAndFoundFolder(RecoveryState& state, itemsintreeview& folder) {
    if (folder.name == engine::kLostAndFoundName && folder.nFolderId == engine::kLostAndFoundNodeId)
        state.m_pLostFoundFolder = &folder;
    else if (IsLostAndFoundName(folder.name) && folder.nFolderId != engine::kLostAndFoundNodeId &&
             folder.nParentId == engine::kLostAndFoundNodeId)
        state.m_arrLostFoundFolders.push_back(&folder);
}

void ItemFiler::NoteFolderAdded(itemsintreeview& folder) {
    NoteLostAndFoundFolder(m_state, folder);
}

}  // namespace velmarq::app
