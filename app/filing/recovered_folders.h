// The recovered folders and what is filed under each: one node per folder added to the folder
// tree, with one container of rows chosen by the folder's type.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/engine_records.h"
#include "engine/core/item_handle.h"
#include "engine/core/item_time.h"

namespace velmarq::app {

// Folder types of the nodes: what their container holds.
inline constexpr int kMailFolderType = 6;
inline constexpr int kCalendarFolderType = 9;
inline constexpr int kContactsFolderType = 10;
inline constexpr int kJournalFolderType = 11;
inline constexpr int kNotesFolderType = 12;
inline constexpr int kTasksFolderType = 13;

// One row of a mail folder: a mail, or an item of another kind filed in a mail folder.
struct MailItemSummary {
    std::uint32_t nKind = 1;  // the item's kind: 1 mail, 8 to 14 another kind
    char chImportance = '1';  // '2' high importance
    char chReadState = '1';   // '0' unread
    std::string strFrom;      // UTF-8, as every text here
    std::string strTo;
    std::string strSubject;
    std::string strText;  // the text of a row that is not a mail
    std::uint32_t nAttachments = 0;
    std::optional<engine::ItemTime> ftTime;
    engine::ItemHandle nItemRef;  // the item, to load or save it again
};

// A row of the engine's kind, with the item it came from.
template <class Fields>
struct FiledItem {
    Fields fields;
    engine::ItemHandle nItemRef;
};

// The rows of a mail folder, in the order filed. A deque keeps each row where it is while more
// are added, so a view may point at the rows it still has to list.
using MailChain = std::deque<MailItemSummary>;
using CalendarItems = std::vector<FiledItem<engine::RecoveredCalendarItem>>;
using ContactItems = std::vector<FiledItem<engine::ContactsDetailsData>>;
using TaskJournalItems = std::vector<FiledItem<engine::TasksJournalItems>>;  // tasks and journal
using NoteTexts = std::vector<std::string>;

using FolderContainer = std::variant<std::monostate, MailChain, CalendarItems, ContactItems,
                                     TaskJournalItems, NoteTexts>;

// One recovered folder.
struct itemsintreeview {
    engine::TreeItem hItem = 0;        // its item in the folder tree
    engine::TreeItem hParentItem = 0;  // the parent folder's item
    std::string name;                  // UTF-8, at most kFolderNameBytes bytes
    int nNameLength = 0;               // bytes of the name kept
    std::uint64_t nFolderId = 0;       // node ids
    std::uint64_t nParentId = 0;
    int nItemType = kMailFolderType;
    int nItemCount = 0;      // items filed here
    FolderContainer pItems;  // empty until the first row is filed
};

// The longest folder name kept, in bytes.
inline constexpr std::size_t kFolderNameBytes = 245;

// The node's type from the engine's folder type: 8 to 12 (calendar, contacts, journal, notes,
// tasks) become 9 to 13; everything else is a mail folder.
int FolderTypeFromEngine(int folderType);

// The node's container, made empty of the kind its type calls for when it has none yet.
FolderContainer& EnsureContainer(itemsintreeview& folder);

// One folder of the per-kind lists of the navigation pane.
struct OutlookShortcutBarFoldersDetails {
    engine::TreeItem hTreeItem = 0;
    std::string strFolderName;
};

}  // namespace velmarq::app
