// The recovered folder hierarchy made again in the new store: its top folder and "Deleted Items"
// found once, and folder paths (outermost name first) opened or made below the top folder. The
// source file's own system folders map onto the top folder: their names are never made again.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/name_list.h"
#include "store/model/mail_session.h"

namespace velmarq::engine {

// The names Outlook gives folders above or beside the mail folders; compared exactly.
bool IsSystemFolderName(std::string_view name);

// The longest start of a folder name the store takes: 249 UTF-16 units, cut between characters.
std::string StoreFolderName(std::string_view name);

// Puts a folder-path component at the head of a path list, cut to 255 bytes between characters.
void PushNameRecord(NameList& list, std::string_view name);

struct StoreFolders {
    store::IMailFolder* top = nullptr;
    store::IMailFolder* deletedItems = nullptr;  // null: embedded items are not attached
};

// The store's top folder and its "Deleted Items"; no top folder is a failure (StoreError).
StoreFolders FindDeletedItemsFolder(store::IMailStore& store);

// Opens the folders of a path below the top folder, making those that are missing with the given
// class, and remembers each folder reached so that the items of one folder never look it up
// again by name.
class StoreFolderPaths {
  public:
    explicit StoreFolderPaths(store::IMailFolder& top) : top_(top) {}

    // For folders: makes the path; nothing is returned.
    void ResolveStoreFolderPath(const NameList& path, std::string_view folderClass);
    // For items: the folder the path leads to (the top folder for a path of system names only).
    store::IMailFolder* OpenStoreFolderByPath(const NameList& path, std::string_view folderClass);

  private:
    store::IMailFolder& top_;
    std::map<std::vector<std::string>, store::IMailFolder*> reached_;
};

}  // namespace velmarq::engine
