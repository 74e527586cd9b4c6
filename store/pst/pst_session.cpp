#include "store/pst/pst_session.h"

#include <deque>
#include <list>
#include <random>
#include <stdexcept>
#include <unordered_map>

#include "store/file/file_mail_item.h"
#include "store/file/save_as.h"
#include "store/model/model_item.h"
#include "store/model/prop_tags.h"
#include "store/pst/buffered_sink.h"
#include "store/pst/output_file.h"
#include "store/pst/store_writer.h"
#include "store/pst/write_error.h"

namespace velmarq::store {

namespace {

// The exception being handled, as the object model reports it. After a failure that took the
// output file away, whatever caused it, the store takes nothing more: that is an output failure,
// so that the job writing the store ends instead of counting one item as not written.
[[noreturn]] void rethrowReported(const std::string& what, bool outputLost) {
    try {
        throw;
    } catch (const StoreError& e) {
        if (!outputLost || isOutputFailure(e.code()))
            throw;
        throw StoreError(StoreErrorCode::OutputFile, what + ": " + e.what(), e.errorNumber(),
                         e.file());
    } catch (const PstWriteError& e) {
        const bool limit = e.reason() == PstWriteError::Reason::SizeLimit;
        throw StoreError(limit ? StoreErrorCode::OutputSizeLimit : StoreErrorCode::OutputFile,
                         what + ": " + e.what(), e.errorNumber(), e.file());
    } catch (const std::bad_alloc&) {
        if (outputLost)
            throw StoreError(StoreErrorCode::OutputFile,
                             what + ": out of memory; the output file is gone");
        throw StoreError(StoreErrorCode::Io, what + ": out of memory");
    } catch (const std::exception& e) {
        throw StoreError(outputLost ? StoreErrorCode::OutputFile : StoreErrorCode::InvalidArgument,
                         what + ": " + e.what());
    }
}

// Failures of the writer below, as the object model reports them; writer, when given, says
// whether the failure took the output file away.
template <class F>
auto reported(const char* what, F&& work, const PstStoreWriter* writer = nullptr) {
    try {
        return work();
    } catch (...) {
        rethrowReported(what, writer != nullptr && writer->outputLost());
    }
}

Guid newRecordKey() {
    std::random_device random;
    Guid g;
    g.data1 = random();
    g.data2 = static_cast<std::uint16_t>(random());
    g.data3 = static_cast<std::uint16_t>(random());
    for (auto& b : g.data4)
        b = static_cast<std::uint8_t>(random());
    return g;
}

class PstMailStore;

class PstMailFolder : public IMailFolder {
  public:
    PstMailFolder(PstMailStore& store, PstStoreWriter::FolderId id) : store_(store), id_(id) {}
    std::string name() const override;
    std::string containerClass() const override;
    IMailFolder* findFolder(std::string_view name) override;
    IMailFolder& addFolder(std::string_view name, std::string_view containerClass) override;
    std::unique_ptr<IMailItem> addItem(std::string_view messageClass) override;

  private:
    PstMailStore& store_;
    PstStoreWriter::FolderId id_;
};

class PstMailStore : public IMailStore {
  public:
    PstMailStore(std::unique_ptr<NdbWriter> ndb, std::string displayName,
                 const PstSessionOptions& options, const std::filesystem::path& scratchFolder)
        : writer_(std::move(ndb), std::move(displayName),
                  options.recordKeyForTests.value_or(newRecordKey()), scratchFolder),
          options_(options) {}

    EntryId storeId() const override { return makeStoreEntryId(writer_.recordKey()); }
    std::string displayName() const override { return writer_.displayName(); }
    IMailFolder& topFolder() override { return folder(writer_.ipmSubtree()); }
    IMailFolder& rootFolder() override { return folder(writer_.root()); }
    IMailFolder* wastebasket() override { return &folder(writer_.wastebasket()); }
    void nameWastebasket(std::string_view name) override;

    PstStoreWriter& writer() {
        requireOpen();
        return writer_;
    }
    IMailFolder& folder(PstStoreWriter::FolderId id) {
        auto [it, added] = folders_.try_emplace(id, nullptr);
        if (added)
            it->second = std::make_unique<PstMailFolder>(*this, id);
        return *it->second;
    }

    std::uint32_t save(PstStoreWriter::FolderId folder, const MapiMessage& message,
                       std::uint32_t nid) {
        requireOpen();
        nid = reported(
            "saving an item", [&] { return writer_.saveMessage(folder, message, nid); }, &writer_);
        hold(nid, folder, message);
        return nid;
    }
    void remove(std::uint32_t nid) {
        requireOpen();
        if (!reported(
                "removing an item", [&] { return writer_.removeMessage(nid); }, &writer_))
            throw StoreError(StoreErrorCode::NotFound, "the item is not in the store");
        drop(nid);
    }
    std::unique_ptr<IMailItem> fetch(std::uint32_t nid);

    void finalize() {
        requireOpen();
        closed_ = true;
        held_.clear();
        recent_.clear();
        reported(
            "finishing the store", [&] { writer_.finalize(); }, &writer_);
    }
    void requireOpen() const {
        if (closed_)
            throw StoreError(StoreErrorCode::InvalidState, "the store was finalized");
    }

  private:
    struct Held {
        PstStoreWriter::FolderId folder;
        MapiMessage message;
        std::list<std::uint32_t>::iterator recent;  // end() for items of "Deleted Items"
    };
    void hold(std::uint32_t nid, PstStoreWriter::FolderId folder, const MapiMessage& message) {
        drop(nid);
        const bool staged = folder == writer_.wastebasket();
        if (!staged && options_.recentMessagesHeld == 0)
            return;
        auto it = staged ? recent_.end() : recent_.insert(recent_.end(), nid);
        held_.emplace(nid, Held{folder, message, it});
        if (!staged && recent_.size() > options_.recentMessagesHeld) {
            held_.erase(recent_.front());
            recent_.pop_front();
        }
    }
    void drop(std::uint32_t nid) {
        const auto it = held_.find(nid);
        if (it == held_.end())
            return;
        if (it->second.recent != recent_.end())
            recent_.erase(it->second.recent);
        held_.erase(it);
    }

    PstStoreWriter writer_;
    PstSessionOptions options_;
    std::unordered_map<PstStoreWriter::FolderId, std::unique_ptr<PstMailFolder>> folders_;
    std::unordered_map<std::uint32_t, Held> held_;
    std::list<std::uint32_t> recent_;  // oldest first
    bool closed_ = false;
};

class PstMailItem : public ModelItem {
  public:
    PstMailItem(PstMailStore& store, PstStoreWriter::FolderId folder, MapiMessage message,
                std::uint32_t nid = 0)
        : ModelItem(store.writer().names(), std::move(message)),
          store_(store),
          folder_(folder),
          nid_(nid) {}

    void save() override { nid_ = store_.save(folder_, message(), nid_); }
    void remove() override {
        if (nid_ == 0)
            throw StoreError(StoreErrorCode::NotSaved, "the item was never saved");
        store_.remove(nid_);
        nid_ = 0;
    }
    EntryId entryId() const override {
        if (nid_ == 0)
            throw StoreError(StoreErrorCode::NotSaved, "the item has no entry id before a save");
        return makeMessageEntryId(store_.writer().recordKey(), nid_);
    }
    SaveAsLeftOut saveAs(const std::filesystem::path& path, SaveAsFormat format) override {
        return saveMessageAs(message(), path, format);
    }

  private:
    PstMailStore& store_;
    PstStoreWriter::FolderId folder_;
    std::uint32_t nid_;
};

std::unique_ptr<IMailItem> PstMailStore::fetch(std::uint32_t nid) {
    requireOpen();
    const auto it = held_.find(nid);
    if (it == held_.end())
        throw StoreError(StoreErrorCode::NotFound,
                         writer_.hasMessage(nid) ? "the item is saved but no longer held in memory"
                                                 : "no item with that entry id");
    return std::make_unique<PstMailItem>(*this, it->second.folder, it->second.message, nid);
}

void PstMailStore::nameWastebasket(std::string_view name) {
    PstStoreWriter& w = writer();
    const PstStoreWriter::FolderId wastebasket = w.wastebasket();
    if (name.empty())
        throw StoreError(StoreErrorCode::InvalidArgument, "a folder needs a name");
    const auto same = w.findFolder(w.ipmSubtree(), name);
    if (same && *same != wastebasket)
        throw StoreError(StoreErrorCode::InvalidArgument, "another folder has that name");
    w.renameFolder(wastebasket, std::string(name));
}

std::string PstMailFolder::name() const {
    return store_.writer().folderName(id_);
}

std::string PstMailFolder::containerClass() const {
    return store_.writer().folderClass(id_);
}

IMailFolder* PstMailFolder::findFolder(std::string_view name) {
    const auto found = store_.writer().findFolder(id_, name);
    return found ? &store_.folder(*found) : nullptr;
}

IMailFolder& PstMailFolder::addFolder(std::string_view name, std::string_view containerClass) {
    if (name.empty())
        throw StoreError(StoreErrorCode::InvalidArgument, "a folder needs a name");
    if (IMailFolder* existing = findFolder(name))
        return *existing;  // one folder per name under one parent
    return store_.folder(
        store_.writer().addFolder(id_, std::string(name), std::string(containerClass)));
}

std::unique_ptr<IMailItem> PstMailFolder::addItem(std::string_view messageClass) {
    MapiMessage message;
    message.props.set(PR_MESSAGE_CLASS, std::string(messageClass));
    return std::make_unique<PstMailItem>(store_, id_, std::move(message));
}

class PstMailSession : public IMailSession {
  public:
    explicit PstMailSession(const PstSessionOptions& options) : options_(options) {}

    IMailStore& createPstStore(const std::filesystem::path& path, PstFormat format,
                               std::string_view displayName) override {
        requireOpen();
        if (store_)
            throw StoreError(StoreErrorCode::InvalidState, "the session has a store already");
        // Scratch files go beside the output: the folder the user chose, and room for it.
        std::filesystem::path scratchFolder;
        auto ndb = reported("creating the store", [&] {
            auto output = std::make_unique<TemporaryOutputFile>(path);
            output->writeFrontDirectly();
            scratchFolder = output->folder();
            std::unique_ptr<OutputSink> file = std::move(output);
            if (options_.wrapOutput)
                file = options_.wrapOutput(std::move(file));
            const bool packed = format != PstFormat::Ansi && options_.unicode4kCompressedForTests;
            const pst::Layout& layout = format == PstFormat::Ansi ? pst::Layout::ansi()
                                        : packed                  ? pst::Layout::unicode4k()
                                                                  : pst::Layout::unicode();
            return std::make_unique<NdbWriter>(
                std::make_unique<BufferedSink>(std::move(file)), layout, options_.cryptMethod,
                packed ? BlockCompression::Zlib : BlockCompression::None,
                BlockEncoding::Background);
        });
        store_ = std::make_unique<PstMailStore>(std::move(ndb), std::string(displayName), options_,
                                                scratchFolder);
        return *store_;
    }
    IMailStore& defaultStore() override { return requireStore(); }
    std::unique_ptr<IMailItem> getMessageFromId(const EntryId& entryId,
                                                const EntryId& storeId) override {
        PstMailStore& store = requireStore();
        const auto parsed = parseMessageEntryId(entryId);
        if (!parsed || storeId != store.storeId() ||
            parsed->recordKey != store.writer().recordKey())
            throw StoreError(StoreErrorCode::NotFound, "no item with that entry id in this store");
        return store.fetch(parsed->nid);
    }
    std::unique_ptr<IMailItem> createMessageFromMsgFile(
        const std::filesystem::path& path) override {
        // No store needed: the file formats never create one.
        requireOpen();
        return makeFileMailItem(path, {.labels = {}, .wrapOutput = options_.wrapOutput});
    }
    void finalize() override {
        PstMailStore& store = requireStore();
        finalized_ = true;  // a failed finalize ends the session too
        store.finalize();
    }

  private:
    void requireOpen() const {
        if (finalized_)
            throw StoreError(StoreErrorCode::InvalidState, "the session was finalized");
    }
    PstMailStore& requireStore() {
        requireOpen();
        if (!store_)
            throw StoreError(StoreErrorCode::InvalidState, "the session has no store");
        return *store_;
    }

    PstSessionOptions options_;
    std::unique_ptr<PstMailStore> store_;
    bool finalized_ = false;
};

}  // namespace

std::unique_ptr<IMailSession> makePstMailSession(const PstSessionOptions& options) {
    return std::make_unique<PstMailSession>(options);
}

}  // namespace velmarq::store
