/*
 * Maps the engine's folder types to node types and gives each node a single container, created on
 * first use and kept from then on.
 */
#include "app/filing/recovered_folders.h"

namespace velmarq::app {

int FolderTypeFromEngine(int folderType) {
    return folderType >= 8 && folderType <= 12 ? folderType + 1 : kMailFolderType;
}

FolderContainer& EnsureContainer(itemsintreeview& folder) {
    // A container already made is returned as it is, even if nItemType has changed since, so the
    // caller must check which alternative it got.
    if (!std::holds_alternative<std::monostate>(folder.pItems))
        return folder.pItems;
    switch (folder.nItemType) {
        case kCalendarFolderType:
            folder.pItems.emplace<CalendarItems>();
            break;
        case kContactsFolderType:
            folder.pItems.emplace<ContactItems>();
            break;
        case kJournalFolderType:
        case kTasksFolderType:
            folder.pItems.emplace<TaskJournalItems>();
            break;
        case kNotesFolderType:
            folder.pItems.emplace<NoteTexts>();
            break;
        default:
            folder.pItems.emplace<MailChain>();
            break;
    }
    return folder.pItems;
}

}  // namespace velmarq::app
