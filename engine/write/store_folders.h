// The recovered folder hierarchy made again in the new store: its top folder, root folder and
// deleted-items folder found once, and folder paths (outermost name first) opened or made below
// the top folder, or below the root folder for the source's folders outside its mail root. Every
// folder keeps its own name: none is merged into another for what it is called.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/name_list.h"
#include "store/model/mail_session.h"

namespace velmarq::engine {

// The names Outlook gives folders above or beside the mail folders; compared exactly. Readers of
// saved files use it to compare paths; the save itself makes every folder under its own name.
bool IsSystemFolderName(std::string_view name);

// The longest start of a folder name the store takes: 249 UTF-16 units, cut between characters.
std::string StoreFolderName(std::string_view name);

// Puts a folder-path component at the head of a path list, cut to 255 bytes between characters.
void PushNameRecord(NameList& list, std::string_view name);

struct StoreFolders {
    store::IMailFolder* top = nullptr;
    store::IMailFolder* root = nullptr;
    store::IMailFolder* deletedItems = nullptr;  // null: embedded items are not attached
};

// The store's top folder, its root folder and the deleted-items folder it names (whatever its
// name); no top folder is a failure (StoreError).
StoreFolders FindDeletedItemsFolder(store::IMailStore& store);

// Opens the folders of a path below the top folder, making those that are missing with the given
// class, and remembers each folder reached so that the items of one folder never look it up
// again by name.
class StoreFolderPaths {
  public:
    explicit StoreFolderPaths(store::IMailFolder& top) : top_(top), root_(top) {}
    StoreFolderPaths(store::IMailFolder& top, store::IMailFolder& root) : top_(top), root_(root) {}

    // For folders: makes the path; nothing is returned. `outside`: the path begins at the root
    // folder, not at the top folder.
    void ResolveStoreFolderPath(const NameList& path, std::string_view folderClass,
                                bool outside = false);
    // For items: the folder the path leads to (the top or root folder for an empty path).
    store::IMailFolder* OpenStoreFolderByPath(const NameList& path, std::string_view folderClass,
                                              bool outside = false);
    // Told the name of each folder made in the store, whichever path made it: a folder's
    // ancestors are made by its path when they were not placed themselves.
    void OnFolderMade(std::function<void(std::string_view name)> made) { made_ = std::move(made); }

  private:
    store::IMailFolder& top_;
    store::IMailFolder& root_;
    std::function<void(std::string_view name)> made_;
    // By where the path begins (true: the root folder) and its names.
    std::map<std::pair<bool, std::vector<std::string>>, store::IMailFolder*> reached_;
};

}  // namespace velmarq::engine
