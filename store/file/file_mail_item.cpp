#include "store/file/file_mail_item.h"

#include <system_error>

#include "store/file/save_as.h"
#include "store/model/model_item.h"
#include "store/model/prop_tags.h"
#include "store/model/store_error.h"

namespace velmarq::store {

namespace {

// The registry is a base so that it exists before the item that refers to it.
struct OwnNames {
    NameRegistry names;
};

MapiMessage newMessage() {
    MapiMessage message;
    message.props.set(PR_MESSAGE_CLASS, std::string("IPM.Note"));
    return message;
}

class FileMailItem : private OwnNames, public ModelItem {
  public:
    FileMailItem(std::filesystem::path path, MailFileOptions options)
        : ModelItem(names, newMessage()), path_(std::move(path)), options_(std::move(options)) {}

    // One file per item: a second save would have to replace the first, which no output does.
    void save() override {
        if (saved_)
            throw StoreError(StoreErrorCode::InvalidState,
                             "the item is saved already at " + path_.string());
        saveMsgFile(message(), path_, options_.wrapOutput);
        saved_ = true;
    }

    void remove() override {
        if (!saved_)
            return;  // nothing written: discarding the message is all there is to do
        std::error_code error;
        if (!std::filesystem::remove(path_, error) && error)
            throw StoreError(StoreErrorCode::Io,
                             "cannot delete " + path_.string() + ": " + error.message());
        saved_ = false;
    }

    EntryId entryId() const override {
        if (!saved_)
            throw StoreError(StoreErrorCode::NotSaved, "the item has no entry id before a save");
        return {};  // a file has no store to give it one
    }

    SaveAsLeftOut saveAs(const std::filesystem::path& path, SaveAsFormat format) override {
        return saveMessageAs(message(), path, format, options_);
    }

  private:
    std::filesystem::path path_;
    MailFileOptions options_;
    bool saved_ = false;
};

}  // namespace

std::unique_ptr<IMailItem> makeFileMailItem(std::filesystem::path path, MailFileOptions options) {
    return std::make_unique<FileMailItem>(std::move(path), std::move(options));
}

}  // namespace velmarq::store
