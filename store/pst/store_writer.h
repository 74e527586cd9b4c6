// The messaging layer of a new PST ([MS-PST] 2.4, 2.7): the mandatory nodes, the folder tree with
// its hierarchy, contents and associated-contents tables, messages and the name-to-id map, over
// the block layer. Messages are written to the file as they are saved; what stays in memory is a
// record per folder and a few bytes per message: its contents-table row waits in a scratch file
// (RowSpill). The folders' property contexts and tables, the store's and the map's are written by
// finalize(), when the counts are final.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "store/model/guid.h"
#include "store/model/mapi_message.h"
#include "store/pst/node_builder.h"
#include "store/pst/row_spill.h"

namespace velmarq::store {

class PstStoreWriter {
  public:
    using FolderId = std::size_t;

    // A new store over the writer: the root folder, the IPM subtree ("Top of Personal Folders")
    // with "Deleted Items" in it, and the search root. The contents tables' rows and the list of
    // blocks written wait in scratch files in scratchFolder until the end; empty: in memory.
    PstStoreWriter(std::unique_ptr<NdbWriter> ndb, std::string displayName, const Guid& recordKey,
                   const std::filesystem::path& scratchFolder = {});
    ~PstStoreWriter();
    PstStoreWriter(const PstStoreWriter&) = delete;
    PstStoreWriter& operator=(const PstStoreWriter&) = delete;

    FolderId root() const { return root_; }
    FolderId ipmSubtree() const { return ipmSubtree_; }
    FolderId wastebasket() const { return wastebasket_; }

    FolderId addFolder(FolderId parent, std::string name, std::string containerClass);
    // The child of that name, A to Z compared without case; nullopt when none.
    std::optional<FolderId> findFolder(FolderId parent, std::string_view name) const;
    const std::string& folderName(FolderId folder) const { return folders_.at(folder).name; }
    void renameFolder(FolderId folder, std::string name) {
        folders_.at(folder).name = std::move(name);
    }
    const std::string& folderClass(FolderId folder) const { return folders_.at(folder).cls; }
    std::uint32_t folderNid(FolderId folder) const { return folders_.at(folder).nid; }

    // Writes the message into the folder and returns its node id. Saving again under a node id
    // given before replaces that message.
    std::uint32_t saveMessage(FolderId folder, const MapiMessage& message,
                              std::uint32_t replacing = 0);
    // Takes a saved message out of its folder; false when there is none with that id.
    bool removeMessage(std::uint32_t nid);
    bool hasMessage(std::uint32_t nid) const { return messages_.count(nid) != 0; }

    NameRegistry& names() { return names_; }
    const Guid& recordKey() const { return recordKey_; }
    const std::string& displayName() const { return displayName_; }

    // Writes the folders, the store and the map, then completes and renames the file. Any
    // failure removes the partial file.
    void finalize();
    // Removes the partial file.
    void abort() noexcept;
    // The file is gone after a failure: nothing more can be written.
    bool outputLost() const { return ndb_ && ndb_->failed(); }

  private:
    struct Folder {
        std::uint32_t nid = 0;
        std::uint32_t parentNid = 0;
        std::string name;
        std::string cls;
        std::vector<FolderId> children;
        std::vector<RowSpill::Ref> rows;  // contents table, in the order saved
        std::int32_t unread = 0;
    };
    struct Saved {
        FolderId folder;
        pst::NbtEntry entry;
        bool unread;
    };

    FolderId newFolder(std::uint32_t nid, std::uint32_t parentNid, FolderId parent,
                       std::string name, std::string cls);
    void writeFolder(const Folder& folder);
    void writeStoreNode();
    void writeTemplates();

    std::unique_ptr<NdbWriter> ndb_;
    NidAllocator nids_;
    NameRegistry names_;
    std::string displayName_;
    Guid recordKey_;
    std::vector<Folder> folders_;
    RowSpill rows_;
    std::unordered_map<std::uint32_t, Saved> messages_;
    FolderId root_ = 0, ipmSubtree_ = 0, wastebasket_ = 0, searchRoot_ = 0;
};

}  // namespace velmarq::store
