/*
 * Flattens a recovery state into plain values that tests can compare: one entry of folder path,
 * item kind and subject for each row, and separately the set of folder paths. Both functions first
 * index the folders by tree item and then climb from each folder through its parents to build its
 * path. The state is only read.
 */
#include "tests/app/shell/window_listing.h"

#include <map>
#include <variant>

#include "pst/item/decoded_item.h"

namespace velmarq::testing {
namespace {

using Folders = std::map<engine::TreeItem, const app::itemsintreeview*>;

std::string PathOf(const app::itemsintreeview& folder, const Folders& byItem) {
    std::string path = folder.name;
    const app::itemsintreeview* at = &folder;
    // A bounded walk: a tree is never deeper than its folders.
    for (std::size_t depth = 0; depth < byItem.size(); ++depth) {
        // The climb ends at the first parent that is not among the folders, so an Inbox under a
        // topmost "Top" gives "Top/Inbox". The limit on the steps also ends it if parent links
        // should form a ring.
        const auto parent = byItem.find(at->hParentItem);
        if (parent == byItem.end())
            break;
        at = parent->second;
        path = at->name + "/" + path;
    }
    return path;
}

Folders ByItem(const app::RecoveryState& state) {
    Folders byItem;
    for (const app::itemsintreeview& folder : state.folders())
        byItem.emplace(folder.hItem, &folder);
    return byItem;
}

// The kind a task-and-journal container's rows have, by the folder's type.
std::uint32_t TaskJournalKind(const app::itemsintreeview& folder) {
    // Any type other than the journal's counts as a task.
    return folder.nItemType == app::kJournalFolderType ? pst::ITEM_KIND_JOURNAL
                                                       : pst::ITEM_KIND_TASK;
}

}  // namespace

Listing WindowListing(const app::RecoveryState& state) {
    const Folders byItem = ByItem(state);
    Listing listing;
    for (const app::itemsintreeview& folder : state.folders()) {
        const std::string path = PathOf(folder, byItem);
        const auto add = [&](std::uint32_t kind, const std::string& subject) {
            listing.insert({path, kind, subject});
        };
        // The rows are held as one of several types, so at most one of these five checks matches a
        // folder. A folder without rows adds no entry here, though WindowFolders still lists its
        // path.
        if (const auto* rows = std::get_if<app::MailChain>(&folder.pItems))
            for (const app::MailItemSummary& row : *rows)
                add(row.nKind, row.strSubject);
        if (const auto* rows = std::get_if<app::CalendarItems>(&folder.pItems))
            for (const auto& row : *rows)
                add(pst::ITEM_KIND_APPOINTMENT, row.fields.strSubject);
        if (const auto* rows = std::get_if<app::ContactItems>(&folder.pItems))
            for (const auto& row : *rows)
                add(row.fields.bIsDistList ? pst::ITEM_KIND_DIST_LIST : pst::ITEM_KIND_CONTACT,
                    row.fields.strName);
        if (const auto* rows = std::get_if<app::TaskJournalItems>(&folder.pItems))
            for (const auto& row : *rows)
                add(TaskJournalKind(folder), row.fields.strSubject);
        // Notes are plain strings without a subject, so the whole text takes its place.
        if (const auto* texts = std::get_if<app::NoteTexts>(&folder.pItems))
            for (const std::string& text : *texts)
                add(pst::ITEM_KIND_STICKY_NOTE, text);
    }
    return listing;
}

std::set<std::string> WindowFolders(const app::RecoveryState& state) {
    const Folders byItem = ByItem(state);
    // Being a set, it holds equal paths once: two folders of the same name under one parent give a
    // single entry.
    std::set<std::string> paths;
    for (const app::itemsintreeview& folder : state.folders())
        paths.insert(PathOf(folder, byItem));
    return paths;
}

}  // namespace velmarq::testing
