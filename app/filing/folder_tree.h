// The tree of recovered folders as the frame sees it, and what the tree calls on the frame. The
// tree's window lives in the windows library, which registers a factory with the frame's window
// registry; tree items are numbers the tree hands out, never widget pointers.
#pragma once

#include <QWidget>

#include <string_view>
#include <unordered_map>

#include "engine/core/engine_records.h"

namespace velmarq::app {

class RecoveryState;

// The check state of a tree item; the save writes the folders in state 2 or 3, and a root in
// state 3 means a partial selection.
inline constexpr int kCheckNone = 0;
inline constexpr int kUnchecked = 1;
inline constexpr int kChecked = 2;
inline constexpr int kPartlyChecked = 3;

// The folder icons, in the order of the tree's image list.
namespace folder_icon {
inline constexpr int kInbox = 0;
inline constexpr int kOutbox = 1;
inline constexpr int kSentItems = 2;
inline constexpr int kDeletedItems = 3;
inline constexpr int kDrafts = 4;
inline constexpr int kCalendar = 5;  // kinds 8 to 12, in that order
inline constexpr int kContacts = 6;
inline constexpr int kJournal = 7;
inline constexpr int kNotes = 8;
inline constexpr int kTasks = 9;
inline constexpr int kFolder = 10;  // every other folder
inline constexpr int kRoot = 11;    // the source file
inline constexpr int kCount = 12;
}  // namespace folder_icon

// The check state of every item of the tree, the root included.
using FolderCheckStates = std::unordered_map<engine::TreeItem, int>;

// What the tree needs from the frame.
class IFolderTreeHost {
  public:
    virtual ~IFolderTreeHost() = default;
    // Where new folders are filed, and the flags that let clicks and selections act.
    virtual RecoveryState& state() = 0;
    // Shows the items of the folder the user selected.
    virtual void ShowFolderItems(engine::TreeItem item) = 0;
    // Empties the reading pane, if there is one.
    virtual void ClearReadingPane() = 0;
};

class IFolderTree {
  public:
    virtual ~IFolderTree() = default;
    // The tree's window; deleting it deletes this object.
    virtual QWidget* Widget() = 0;
    // Deletes every item and makes the root (the source path, bold, checked); the standard folder
    // names can be recognised again. Returns the root.
    virtual engine::TreeItem ResetFolderTree() = 0;
    // Adds one announced folder under its parent in sorted place, files it in the recovery state,
    // selects it and returns its new item. The engine's names are UTF-8 for both kinds of file.
    virtual engine::TreeItem AddFolderItem(const engine::FolderAnnouncement& folder) = 0;
    engine::TreeItem AddUnicodeFolderItem(const engine::FolderAnnouncement& folder) {
        return AddFolderItem(folder);
    }
    engine::TreeItem AddAnsiFolderItem(const engine::FolderAnnouncement& folder) {
        return AddFolderItem(folder);
    }
    // Expands the item and its ancestors and makes it the selected item.
    virtual void ExpandToRootAndSelect(engine::TreeItem item) = 0;
    // Shows "name (count)" in bold; the item keeps its place among its siblings.
    virtual void SetFolderCountText(engine::TreeItem item, std::string_view name, int count) = 0;
    // Checks an unchecked item, unchecks a checked or partly checked one, with its descendants.
    virtual void ToggleCheck(engine::TreeItem item) = 0;
    virtual FolderCheckStates CheckStates() const = 0;
    // Enabled on white, or disabled on grey.
    virtual void EnableFolderTree(bool enable) = 0;
    // Deletes every item.
    virtual void ClearFolderTree() = 0;
};

}  // namespace velmarq::app
