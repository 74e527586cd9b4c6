// A recording fake of the whole object model, for the writers' tests. It records every call with
// its arguments, in order (CallLog), throws planted failures, and keeps the model built so far:
// the store's folders and the messages saved in them (attachments added by value keep their
// bytes), the MSG-file items and the save-as calls. Nothing is written to disk.
//
// Operations as recorded (arguments in brackets):
//   session.createPstStore [path, unicode|ansi, display name]   session.defaultStore
//   session.getMessageFromId [entry id hex, store id hex]         session.finalize
//   session.createMessageFromMsgFile [path]
//   store.storeId  store.displayName  store.topFolder  store.rootFolder  store.wastebasket
//   store.nameWastebasket [name]
//   folder.name  folder.containerClass  folder.findFolder [name]
//   folder.addFolder [name, class]  folder.addItem [class]
//   item.setField [tag, value]  item.field [tag]  item.namedPropertyTag [key]
//   item.set [property, value]  item.get [property]
//   item.setClassField [field, value] or, by kind, [field, value, kind]
//   item.setContactPicture [size in bytes, name]  item.addDistListMember [name, address, type]
//   item.attachments  item.recipients  item.save  item.remove  item.entryId
//   item.saveAs [path, msg|eml|rtf|html]
//   attachments.addFile [path, name]  attachments.addBytes [size in bytes, name]
//   attachments.addEmbedded [item, name]  attachments.count  attachments.at [index]
//   attachment.setField [tag, value]  attachment.field [tag]  attachment.save
//   attachment.method  attachment.fileName
//   recipients.add [name, address, address type, type]  recipients.count
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "store/model/fake/call_log.h"
#include "store/model/mail_session.h"

namespace velmarq::store::fake {

class FakeMailSession;

// How the fake's store is made.
struct FakeSessionOptions {
    // A new store has "Deleted Items" under its top folder, as a real one does; tests of what
    // the writers do in a store without one turn it off.
    bool withDeletedItems = true;
};

struct SavedItem {
    EntryId entryId;
    MapiMessage message;
};

class FakeMailFolder : public IMailFolder {
  public:
    FakeMailFolder(FakeMailSession& session, FakeMailFolder* parent, std::string name,
                   std::string containerClass);

    std::string name() const override;
    std::string containerClass() const override;
    IMailFolder* findFolder(std::string_view name) override;
    IMailFolder& addFolder(std::string_view name, std::string_view containerClass) override;
    std::unique_ptr<IMailItem> addItem(std::string_view messageClass) override;

    // The model, for tests: nothing here is recorded.
    const std::string& folderName() const { return name_; }
    const std::string& folderClass() const { return class_; }
    const std::vector<std::unique_ptr<FakeMailFolder>>& folders() const { return folders_; }
    const std::vector<SavedItem>& items() const { return items_; }
    FakeMailFolder* child(std::string_view name) const;
    // Names from the top folder down, joined by "/".
    std::string path() const;

    // Sets up a child folder without recording a call (the store's default folders).
    FakeMailFolder& createChild(std::string_view name, std::string_view containerClass);
    void setName(std::string name) { name_ = std::move(name); }

    // Used by the fake's items.
    void storeItem(const EntryId& entryId, const MapiMessage& message);
    bool removeItem(const EntryId& entryId);
    const SavedItem* findItem(const EntryId& entryId) const;
    FakeMailFolder* folderHolding(const EntryId& entryId);

  private:
    void note(std::string_view operation, std::vector<std::string> args) const;

    FakeMailSession& session_;
    FakeMailFolder* parent_;
    std::string name_;
    std::string class_;
    std::vector<std::unique_ptr<FakeMailFolder>> folders_;
    std::vector<SavedItem> items_;
};

class FakeMailStore : public IMailStore {
  public:
    FakeMailStore(FakeMailSession& session, std::filesystem::path path, PstFormat format,
                  std::string displayName, bool withDeletedItems = true);

    EntryId storeId() const override;
    std::string displayName() const override;
    IMailFolder& topFolder() override;
    IMailFolder& rootFolder() override;
    IMailFolder* wastebasket() override;
    void nameWastebasket(std::string_view name) override;

    // The model, for tests. The root folder has no name: its folders' paths begin with "/".
    FakeMailFolder& top() { return top_; }
    const FakeMailFolder& top() const { return top_; }
    const FakeMailFolder& root() const { return root_; }
    const std::filesystem::path& path() const { return path_; }
    PstFormat format() const { return format_; }
    const std::string& name() const { return displayName_; }
    NameRegistry& names() { return names_; }
    const Guid& recordKey() const { return recordKey_; }
    std::uint32_t nextMessageNid();

  private:
    FakeMailSession& session_;
    std::filesystem::path path_;
    PstFormat format_;
    std::string displayName_;
    Guid recordKey_;
    NameRegistry names_;
    FakeMailFolder root_;
    FakeMailFolder top_;
    FakeMailFolder* wastebasket_ = nullptr;
    std::uint32_t nextNidIndex_ = 0x400;
};

struct SavedAs {
    std::filesystem::path path;
    SaveAsFormat format;
    MapiMessage message;
};

class FakeMailSession : public IMailSession {
  public:
    explicit FakeMailSession(FakeSessionOptions options = {});
    ~FakeMailSession() override;

    IMailStore& createPstStore(const std::filesystem::path& path, PstFormat format,
                               std::string_view displayName) override;
    IMailStore& defaultStore() override;
    std::unique_ptr<IMailItem> getMessageFromId(const EntryId& entryId,
                                                const EntryId& storeId) override;
    std::unique_ptr<IMailItem> createMessageFromMsgFile(const std::filesystem::path& path) override;
    void finalize() override;

    // The record and the planted failures.
    CallLog& log() { return log_; }
    const CallLog& log() const { return log_; }

    // The model, for tests.
    FakeMailStore* store() { return store_.get(); }
    bool finalized() const { return finalized_; }
    // MSG-file items saved, by path; save-as calls in order.
    const std::map<std::filesystem::path, MapiMessage>& msgFiles() const { return msgFiles_; }
    const std::vector<SavedAs>& savedAs() const { return savedAs_; }

    // Used by the fake's objects: refuses calls after finalize, then records.
    void note(std::string target, std::string_view operation, std::vector<std::string> args);
    std::string nextItemLabel() { return "item " + std::to_string(++itemCount_); }
    void saveMsgFile(const std::filesystem::path& path, const MapiMessage& message);
    bool removeMsgFile(const std::filesystem::path& path);
    void recordSaveAs(const std::filesystem::path& path, SaveAsFormat format,
                      const MapiMessage& message);
    NameRegistry& msgFileNames() { return msgFileNames_; }

  private:
    FakeMailStore& requireStore();

    FakeSessionOptions options_;
    CallLog log_;
    std::unique_ptr<FakeMailStore> store_;
    bool finalized_ = false;
    int itemCount_ = 0;
    NameRegistry msgFileNames_;
    std::map<std::filesystem::path, MapiMessage> msgFiles_;
    std::vector<SavedAs> savedAs_;
};

// Argument renderings shared by the fake's objects.
std::string hexText(const Bytes& bytes);
const char* saveAsFormatName(SaveAsFormat format);

}  // namespace velmarq::store::fake
