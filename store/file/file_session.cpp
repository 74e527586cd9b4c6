/*
 * Keeps messages in an in-memory map and presents that map as a mail session with one store, a top
 * folder and a single holding folder under it. An item from addItem() lives only in its own object
 * until save() copies its message into the map and gives it an entry id; getMessageFromId() turns
 * that id back into a new item, and remove() drops the entry. The session owns the map and the
 * options, while its store, folders and held items only refer to them, so it must outlive them
 * all.
 */
#include "store/file/file_session.h"

#include <cstdint>
#include <map>

#include "store/file/file_mail_item.h"
#include "store/file/save_as.h"
#include "store/model/model_item.h"
#include "store/model/prop_tags.h"
#include "store/model/store_error.h"

namespace velmarq::store {
namespace {

// Messages saved into the holding folder, by the number their entry id carries.
class Holding {
  public:
    // Stores a copy and returns its id. Keys count up from 1 and are not reused after an erase, so
    // an old id can't come to name a different message.
    EntryId put(const MapiMessage& message) {
        const std::uint64_t key = next_++;
        held_.emplace(key, message);
        return entryIdOf(key);
    }
    // Null both for an id of another shape and for one no longer held. The pointer goes straight
    // into the map and stays good until that entry is erased, whatever else is added.
    const MapiMessage* find(const EntryId& id) const {
        const auto key = keyOf(id);
        const auto it = key ? held_.find(*key) : held_.end();
        return it == held_.end() ? nullptr : &it->second;
    }
    void erase(const EntryId& id) {
        if (const auto key = keyOf(id))
            held_.erase(*key);
    }
    NameRegistry& names() { return names_; }

    static const EntryId& storeId() {
        static const EntryId id{'H', 'O', 'L', 'D'};
        return id;
    }

  private:
    // The store id followed by the key in eight bytes, lowest first: key 258 (0x102) gives H O L
    // D, then 02 01 and six zero bytes, 12 bytes in all.
    static EntryId entryIdOf(std::uint64_t key) {
        EntryId id = storeId();
        for (int shift = 0; shift < 64; shift += 8)
            id.push_back(static_cast<std::uint8_t>(key >> shift));
        return id;
    }
    // The reverse of entryIdOf(). The length is tested first, so neither the prefix comparison nor
    // the loop can read past the end of a short id.
    static std::optional<std::uint64_t> keyOf(const EntryId& id) {
        const EntryId& prefix = storeId();
        if (id.size() != prefix.size() + 8 || !std::equal(prefix.begin(), prefix.end(), id.begin()))
            return std::nullopt;
        // Each byte is widened before its shift, as shifts go up to 56 bits, too far for an int.
        // Bytes 02 01 and six zeros give 2 + 256 = 258.
        std::uint64_t key = 0;
        for (std::size_t i = 0; i < 8; ++i)
            key |= static_cast<std::uint64_t>(id[prefix.size() + i]) << (8 * i);
        return key;
    }

    // One registry for all held items, so a message copied out of held_ into a new item meets the
    // same registry it was built with.
    NameRegistry names_;
    std::map<std::uint64_t, MapiMessage> held_;
    std::uint64_t next_ = 1;
};

// An item over its own copy of a message; saved_ is the id of its entry in the holding place, or
// empty while it has none.
class HeldItem : public ModelItem {
  public:
    HeldItem(Holding& holding, MapiMessage message, std::optional<EntryId> saved,
             const MailFileOptions& options)
        : ModelItem(holding.names(), std::move(message)),
          holding_(holding),
          saved_(std::move(saved)),
          options_(options) {}

    void save() override {
        // The holding place keeps a copy as it stands: a later save of the same item is a new
        // entry, as a second save of an unsaved item never replaces anything.
        if (saved_)
            holding_.erase(*saved_);
        // The id changes with each save: an item first stored under key 1 is erased and stored
        // again, say under key 2, and getMessageFromId() no longer finds the first id.
        saved_ = holding_.put(message());
    }
    // Does nothing in the holding place for an unsaved item. The item keeps its message and may be
    // saved again, under a new id.
    void remove() override {
        if (saved_)
            holding_.erase(*saved_);
        saved_.reset();
    }
    EntryId entryId() const override {
        if (!saved_)
            throw StoreError(StoreErrorCode::NotSaved, "the item has no entry id before a save");
        return *saved_;
    }
    // Writes the message as it is now, saved or not, and leaves the holding place untouched.
    SaveAsLeftOut saveAs(const std::filesystem::path& path, SaveAsFormat format) override {
        return saveMessageAs(message(), path, format, options_);
    }

  private:
    // holding_ and options_ belong to the session, so the item must not be used once the session
    // is gone.
    Holding& holding_;
    std::optional<EntryId> saved_;
    const MailFileOptions& options_;
};

class HoldingFolder : public IMailFolder {
  public:
    HoldingFolder(Holding& holding, const MailFileOptions& options)
        : holding_(holding), options_(options) {}
    std::string name() const override { return kHoldingFolderName; }
    std::string containerClass() const override { return "IPF.Note"; }
    IMailFolder* findFolder(std::string_view) override { return nullptr; }
    IMailFolder& addFolder(std::string_view, std::string_view) override {
        throw StoreError(StoreErrorCode::InvalidState,
                         "files are saved without folders of a store");
    }
    // The new item carries only its message class, and the holding place knows nothing of it until
    // its save().
    std::unique_ptr<IMailItem> addItem(std::string_view messageClass) override {
        MapiMessage message;
        message.props.set(PR_MESSAGE_CLASS, std::string(messageClass));
        return std::make_unique<HeldItem>(holding_, std::move(message), std::nullopt, options_);
    }

  private:
    Holding& holding_;
    const MailFileOptions& options_;
};

// The holding store's top folder holds only the holding folder.
class HoldingTop : public IMailFolder {
  public:
    explicit HoldingTop(IMailFolder& held) : held_(held) {}
    std::string name() const override { return "Top of Personal Folders"; }
    std::string containerClass() const override { return "IPF.Note"; }
    IMailFolder* findFolder(std::string_view name) override {
        return name == kHoldingFolderName ? &held_ : nullptr;
    }
    IMailFolder& addFolder(std::string_view, std::string_view) override {
        throw StoreError(StoreErrorCode::InvalidState,
                         "files are saved without folders of a store");
    }
    // Items added at the top land in the same holding place as those added to the holding folder.
    std::unique_ptr<IMailItem> addItem(std::string_view messageClass) override {
        return held_.addItem(messageClass);
    }

  private:
    IMailFolder& held_;
};

class HoldingStore : public IMailStore {
  public:
    HoldingStore(Holding& holding, const MailFileOptions& options)
        : folder_(holding, options), top_(folder_) {}
    EntryId storeId() const override { return Holding::storeId(); }
    std::string displayName() const override { return "Messages held for embedding"; }
    IMailFolder& topFolder() override { return top_; }
    IMailFolder& rootFolder() override { return top_; }
    IMailFolder* wastebasket() override { return &folder_; }
    // Files are saved without a store's folders: the holding folder keeps its name.
    void nameWastebasket(std::string_view) override {}

  private:
    // folder_ stands before top_ because members are built in this order and top_ keeps a
    // reference to folder_.
    HoldingFolder folder_;
    HoldingTop top_;
};

class FileSession : public IMailSession {
  public:
    explicit FileSession(MailFileOptions options)
        : options_(std::move(options)), store_(holding_, options_) {}

    IMailStore& createPstStore(const std::filesystem::path&, PstFormat, std::string_view) override {
        throw StoreError(StoreErrorCode::InvalidState, "a session of files makes no PST store");
    }
    IMailStore& defaultStore() override { return store_; }
    std::unique_ptr<IMailItem> getMessageFromId(const EntryId& entryId,
                                                const EntryId& storeId) override {
        // An id from another store is refused before any lookup, and ends in the same NotFound as
        // an id not held.
        const MapiMessage* held = storeId == Holding::storeId() ? holding_.find(entryId) : nullptr;
        if (!held)
            throw StoreError(StoreErrorCode::NotFound, "no held item with that entry id");
        // The item gets a copy, so changes to it reach the holding place only through save().
        // Passing entryId on lets its save() or remove() erase the entry it came from.
        return std::make_unique<HeldItem>(holding_, *held, entryId, options_);
    }
    std::unique_ptr<IMailItem> createMessageFromMsgFile(
        const std::filesystem::path& path) override {
        return makeFileMailItem(path, options_);
    }
    void finalize() override {}

  private:
    // The order matters: store_ is built last, from references to the two members above it.
    MailFileOptions options_;
    Holding holding_;
    HoldingStore store_;
};

}  // namespace

std::unique_ptr<IMailSession> makeFileSession(MailFileOptions options) {
    // Built in place on the heap: store_ refers to members of this very object, so a copied or
    // moved session would still point into the old one.
    return std::make_unique<FileSession>(std::move(options));
}

}  // namespace velmarq::store
