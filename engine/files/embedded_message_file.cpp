#include "engine/files/embedded_message_file.h"

#include <sys/stat.h>

#include "engine/core/silent_sink.h"
#include "engine/files/mail_file_writer.h"
#include "engine/write/item_write.h"
#include "engine/write/store_folders.h"
#include "store/file/file_session.h"

namespace velmarq::engine {

EmbeddedMessageFile WriteEmbeddedMessageFile(const pst::DecodedItem& message,
                                             const std::filesystem::path& folder,
                                             const WriterRules& rules,
                                             std::optional<std::string> subject) {
    EmbeddedMessageFile result;
    SilentSink silent;
    SaveCounts counts;
    std::vector<SaveItemReport> reports;
    store::EmbeddedStaging staging;
    std::optional<std::filesystem::path> written;
    ItemSaveResult save;
    try {
        std::unique_ptr<store::IMailSession> session = store::makeFileSession({});
        store::IMailStore& holding = session->defaultStore();
        SaveWriting writing{*session, holding, FindDeletedItemsFolder(holding).deletedItems,
                            staging,  silent,  counts,
                            reports,  rules};
        const MailFileTarget target{.format = SAVE_ONE_MSG,
                                    .datedFolder = folder,
                                    .exportFolder = folder,
                                    .reportRow = false,
                                    .subject = std::move(subject)};
        save = WriteWalkItemWith(writing, message, ItemHandle{},
                                 [&](ItemWrite& write) { WriteMailFile(write, target, written); });
        DiscardStagedItems(writing);
    } catch (const std::exception& e) {
        // The file of a failed save is never left at its name.
        save.reason = e.what();
        written.reset();
    }
    // Saved files get the mode of any new file; this one is only for opening, like the other
    // attachments beside it. Where the mode cannot be set the private folder still keeps it.
    if (written)
        (void)::chmod(written->c_str(), S_IRUSR | S_IWUSR);
    result.file = written;
    if (!written)
        result.reason = save.reason.empty() ? "the message file could not be made" : save.reason;
    return result;
}

}  // namespace velmarq::engine
