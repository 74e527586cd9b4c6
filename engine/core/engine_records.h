// The records the engine sends with its messages. Each is a value: the window copies what it keeps
// during the call and nothing in it points into the engine's state.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/item_handle.h"
#include "engine/core/item_time.h"
#include "pst/item/folder_map.h"

namespace velmarq::engine {

// A tree item of the window's folder tree; 0 is none.
using TreeItem = std::uint64_t;

// A folder being announced: the map entry just pushed and where it goes in the tree.
struct FolderAnnouncement {
    pst::FolderMapNode folder;
    std::uint64_t parentNodeId = 0;  // 0 when the parent is not a known folder
    TreeItem parentTreeItem = 0;
    // The text the window adds to its log with this folder, if any. Travels here rather than in
    // window state so that a folder announced without a name cannot log a stale one.
    std::optional<std::string> logText;
};

// The folder whose items are being placed. No name: the item goes under "Lost&Found".
struct FolderStatusRecord {
    std::optional<std::string> folderName;  // UTF-8
};

// What a save did with one item; empty while loading.
enum class ItemSaveStatus : std::uint8_t { Written, WrittenInPart, NotWritten };

struct ItemSaveResult {
    ItemSaveStatus status = ItemSaveStatus::Written;
    std::string reason;                // why the item was not written
    std::vector<std::string> leftOut;  // what a partly written item lacks
    bool embedded = false;             // an embedded message, written for its parent
};

// One listed item, as reported while the tree loads.
struct ItemDoneRecord {
    std::uint32_t kind = 0;
    std::optional<std::string> subject;  // UTF-8
    std::uint32_t attachmentCount = 0;   // attachments and embedded items, counted without files
    bool lostAndFound = false;           // placed under "Lost&Found": its folder is unknown
    ItemHandle item;
    std::optional<ItemSaveResult> save;  // what a save did with it
};

// A stored FILETIME (100-ns ticks since 1601, UTC), kept as stored: the window converts it for
// display, so no instant is changed on the way.
using FileTime = std::uint64_t;

// What the calendar view files for one appointment.
struct RecoveredCalendarItem {
    std::string strSubject;  // UTF-8, empty when none
    std::string strLocation;
    std::optional<FileTime> dtStart;
    std::optional<FileTime> dtEnd;
    std::uint32_t bRecurring = 0;  // 1: recurring with a known start and clip start
};

// What the contact view files for one contact or distribution list.
struct ContactsDetailsData {
    std::int32_t bIsDistList = 0;  // 1 for a distribution list
    std::string strName;
    std::string strSecondLine;              // the whole preview text
    std::array<std::string, 7> strDetails;  // the detail lines, filled in order
};

// What the task and journal views file for one task or journal entry.
struct TasksJournalItems {
    std::string strSubject;
    std::optional<FileTime> ftTime;  // a task's due date, a journal entry's start
    std::int32_t nAttachments = 0;   // 1 when attachments were found, else 0
};

// A sticky note: its subject, empty when the note has none (never the previous note's).
struct NoteRow {
    std::string strNoteSubject;
};

// WM_APP_SPECIAL_ITEM_ROW: one appointment, contact, journal entry, note, task or list, with the
// fields the window files under the item's folder.
struct SpecialItemRowRecord {
    std::uint32_t kind = 0;
    bool lostAndFound = false;
    ItemHandle item;
    std::string strItemText;  // the item's preview text
    std::variant<std::monostate, RecoveredCalendarItem, ContactsDetailsData, TasksJournalItems,
                 NoteRow>
        fields;
};

// One mail row of a folder's list. Texts are UTF-8; a missing text is empty.
struct ItemRowRecord {
    std::uint32_t nKind = 0;
    std::string pszFrom;
    std::string pszTo;
    std::optional<std::string> pszSubject;
    std::string pszText4;            // the row's time as TimeText shows it; empty without a time
    std::optional<ItemTime> ftTime;  // the submit time, else the conversation index's time
    ItemHandle item;
    char chImportance = '1';         // '2' high importance, else '1'
    char chReadState = 0;            // '0' unread, '1' read, 0 when the mail has no message record
    std::uint32_t nAttachments = 0;  // attachments and embedded messages, counted without files
    bool lostAndFound = false;       // placed under "Lost&Found": its folder is unknown
    std::optional<ItemSaveResult> save;  // what a save did with it
};

// One mail for the reading pane. Texts are UTF-8; attachment names and the paths of the files
// written for them share their indexes.
struct ItemContentRecord {
    std::string strTo;
    std::string strFrom;
    std::string strSubject;
    std::string strText;  // only when there is neither an HTML nor an RTF body
    std::string strRtf;   // the decompressed RTF, only without an HTML body
    std::string strHtml;  // the HTML body, read in its own code page
    std::string strCc;
    std::vector<std::uint8_t> strHtmlBytes;  // the HTML body as stored
    std::vector<std::string> arrAttachmentNames;
    std::vector<std::filesystem::path> arrAttachmentPaths;
};

}  // namespace velmarq::engine
