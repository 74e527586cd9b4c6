#include "store/model/fake/fake_session.h"

#include <algorithm>
#include <cstdio>

#include "store/model/fake/fake_item.h"
#include "store/model/prop_tags.h"
#include "store/model/utf.h"

namespace velmarq::store::fake {
namespace {

// NID_TYPE_NORMAL_MESSAGE in the low five bits of a message's node id ([MS-PST] 2.2.2.1).
constexpr std::uint32_t kNormalMessageNidType = 0x04;
constexpr Guid kFakeRecordKey{0x56454C4D, 0x4152, 0x5146, {'F', 'A', 'K', 'E', 'S', 'T', 'O', 'R'}};

const char* formatName(PstFormat format) {
    return format == PstFormat::Unicode ? "unicode" : "ansi";
}

}  // namespace

std::string hexText(const Bytes& bytes) {
    std::string text;
    char digits[3];
    for (std::uint8_t b : bytes) {
        std::snprintf(digits, sizeof digits, "%02X", b);
        text += digits;
    }
    return text;
}

const char* saveAsFormatName(SaveAsFormat format) {
    switch (format) {
        case SaveAsFormat::Msg:
            return "msg";
        case SaveAsFormat::Eml:
            return "eml";
        case SaveAsFormat::Rtf:
            return "rtf";
        case SaveAsFormat::Html:
            return "html";
    }
    return "?";
}

// Folders.

FakeMailFolder::FakeMailFolder(FakeMailSession& session, FakeMailFolder* parent, std::string name,
                               std::string containerClass)
    : session_(session),
      parent_(parent),
      name_(std::move(name)),
      class_(std::move(containerClass)) {}

void FakeMailFolder::note(std::string_view operation, std::vector<std::string> args) const {
    session_.note("folder " + path(), operation, std::move(args));
}

std::string FakeMailFolder::name() const {
    note("folder.name", {});
    return name_;
}

std::string FakeMailFolder::containerClass() const {
    note("folder.containerClass", {});
    return class_;
}

FakeMailFolder* FakeMailFolder::child(std::string_view name) const {
    for (const auto& folder : folders_)
        if (utf::equalsIgnoreAsciiCase(folder->name_, name))
            return folder.get();
    return nullptr;
}

IMailFolder* FakeMailFolder::findFolder(std::string_view name) {
    note("folder.findFolder", {std::string(name)});
    return child(name);
}

IMailFolder& FakeMailFolder::addFolder(std::string_view name, std::string_view containerClass) {
    note("folder.addFolder", {std::string(name), std::string(containerClass)});
    if (name.empty())
        throw StoreError(StoreErrorCode::InvalidArgument, "a folder needs a name");
    if (FakeMailFolder* existing = child(name))
        return *existing;  // as a store does: one folder per name under one parent
    return createChild(name, containerClass);
}

FakeMailFolder& FakeMailFolder::createChild(std::string_view name,
                                            std::string_view containerClass) {
    folders_.push_back(std::make_unique<FakeMailFolder>(session_, this, std::string(name),
                                                        std::string(containerClass)));
    return *folders_.back();
}

std::unique_ptr<IMailItem> FakeMailFolder::addItem(std::string_view messageClass) {
    note("folder.addItem", {std::string(messageClass)});
    MapiMessage message;
    message.props.set(PR_MESSAGE_CLASS, std::string(messageClass));
    FakeMailStore* store = session_.store();
    return std::make_unique<FakeMailItem>(session_, store->names(), ItemHome{store, this, {}},
                                          std::move(message));
}

std::string FakeMailFolder::path() const {
    return parent_ ? parent_->path() + "/" + name_ : name_;
}

void FakeMailFolder::storeItem(const EntryId& entryId, const MapiMessage& message) {
    for (auto& item : items_)
        if (item.entryId == entryId) {
            item.message = message;
            return;
        }
    items_.push_back({entryId, message});
}

bool FakeMailFolder::removeItem(const EntryId& entryId) {
    const auto it = std::find_if(items_.begin(), items_.end(),
                                 [&](const SavedItem& item) { return item.entryId == entryId; });
    if (it == items_.end())
        return false;
    items_.erase(it);
    return true;
}

const SavedItem* FakeMailFolder::findItem(const EntryId& entryId) const {
    for (const auto& item : items_)
        if (item.entryId == entryId)
            return &item;
    return nullptr;
}

FakeMailFolder* FakeMailFolder::folderHolding(const EntryId& entryId) {
    if (findItem(entryId))
        return this;
    for (auto& folder : folders_)
        if (FakeMailFolder* found = folder->folderHolding(entryId))
            return found;
    return nullptr;
}

// The store.

FakeMailStore::FakeMailStore(FakeMailSession& session, std::filesystem::path path, PstFormat format,
                             std::string displayName, bool withDeletedItems)
    : session_(session),
      path_(std::move(path)),
      format_(format),
      displayName_(std::move(displayName)),
      recordKey_(kFakeRecordKey),
      root_(session, nullptr, "", ""),
      top_(session, nullptr, "Top of Personal Folders", "IPF.Note") {
    root_.createChild("Search Root", "");
    if (withDeletedItems)
        wastebasket_ = &top_.createChild("Deleted Items", "IPF.Note");
}

EntryId FakeMailStore::storeId() const {
    session_.note("store", "store.storeId", {});
    return makeStoreEntryId(recordKey_);
}

std::string FakeMailStore::displayName() const {
    session_.note("store", "store.displayName", {});
    return displayName_;
}

IMailFolder& FakeMailStore::topFolder() {
    session_.note("store", "store.topFolder", {});
    return top_;
}

IMailFolder& FakeMailStore::rootFolder() {
    session_.note("store", "store.rootFolder", {});
    return root_;
}

IMailFolder* FakeMailStore::wastebasket() {
    session_.note("store", "store.wastebasket", {});
    return wastebasket_;
}

void FakeMailStore::nameWastebasket(std::string_view name) {
    session_.note("store", "store.nameWastebasket", {std::string(name)});
    if (!wastebasket_)
        throw StoreError(StoreErrorCode::InvalidState, "the store has no deleted-items folder");
    const FakeMailFolder* same = top_.child(name);
    if (name.empty() || (same && same != wastebasket_))
        throw StoreError(StoreErrorCode::InvalidArgument, "the name is empty or taken");
    wastebasket_->setName(std::string(name));
}

std::uint32_t FakeMailStore::nextMessageNid() {
    return nextNidIndex_++ << 5 | kNormalMessageNidType;
}

// The session.

FakeMailSession::FakeMailSession(FakeSessionOptions options) : options_(options) {}
FakeMailSession::~FakeMailSession() = default;

void FakeMailSession::note(std::string target, std::string_view operation,
                           std::vector<std::string> args) {
    if (finalized_)
        throw StoreError(StoreErrorCode::InvalidState,
                         std::string(operation) + " after the session was finalized");
    log_.record(std::move(target), operation, std::move(args));
}

IMailStore& FakeMailSession::createPstStore(const std::filesystem::path& path, PstFormat format,
                                            std::string_view displayName) {
    note("session", "session.createPstStore",
         {path.string(), formatName(format), std::string(displayName)});
    if (store_)
        throw StoreError(StoreErrorCode::InvalidState, "the session has a store already");
    store_ = std::make_unique<FakeMailStore>(*this, path, format, std::string(displayName),
                                             options_.withDeletedItems);
    return *store_;
}

FakeMailStore& FakeMailSession::requireStore() {
    if (!store_)
        throw StoreError(StoreErrorCode::InvalidState, "the session has no store");
    return *store_;
}

IMailStore& FakeMailSession::defaultStore() {
    note("session", "session.defaultStore", {});
    return requireStore();
}

std::unique_ptr<IMailItem> FakeMailSession::getMessageFromId(const EntryId& entryId,
                                                             const EntryId& storeId) {
    note("session", "session.getMessageFromId", {hexText(entryId), hexText(storeId)});
    FakeMailStore& store = requireStore();
    FakeMailFolder* folder = storeId == makeStoreEntryId(store.recordKey())
                                 ? store.top().folderHolding(entryId)
                                 : nullptr;
    if (folder == nullptr)
        throw StoreError(StoreErrorCode::NotFound, "no message with entry id " + hexText(entryId));
    return std::make_unique<FakeMailItem>(*this, store.names(), ItemHome{&store, folder, {}},
                                          folder->findItem(entryId)->message, entryId);
}

std::unique_ptr<IMailItem> FakeMailSession::createMessageFromMsgFile(
    const std::filesystem::path& path) {
    note("session", "session.createMessageFromMsgFile", {path.string()});
    return std::make_unique<FakeMailItem>(*this, msgFileNames_, ItemHome{nullptr, nullptr, path},
                                          MapiMessage{});
}

void FakeMailSession::finalize() {
    if (finalized_)
        throw StoreError(StoreErrorCode::InvalidState, "the session was finalized already");
    finalized_ = true;  // a failed finalize ends the session too
    log_.record("session", "session.finalize", {});
}

void FakeMailSession::saveMsgFile(const std::filesystem::path& path, const MapiMessage& message) {
    msgFiles_[path] = message;
}

bool FakeMailSession::removeMsgFile(const std::filesystem::path& path) {
    return msgFiles_.erase(path) != 0;
}

void FakeMailSession::recordSaveAs(const std::filesystem::path& path, SaveAsFormat format,
                                   const MapiMessage& message) {
    savedAs_.push_back({path, format, message});
}

}  // namespace velmarq::store::fake
