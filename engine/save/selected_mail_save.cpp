/*
 * Turns one decoded mail into a single file in a folder dated by the start of the save.
 * SaveSelectedMail refuses other kinds and formats before it touches the disk, then makes the
 * folder, opens a file session and lets WriteWalkItemWith run WriteMailFile, which leaves the path
 * in `written`. That optional decides the end: with a path the item's status becomes the outcome,
 * without one the save has failed and a folder made here is cleared away. A failed read of the
 * source overrules a finished file.
 */
#include "engine/save/selected_mail_save.h"

#include <system_error>

#include "engine/core/dead_save_leftovers.h"
#include "engine/core/silent_sink.h"
#include "engine/files/export_names.h"
#include "engine/files/mail_file_writer.h"
#include "engine/write/save_writing.h"
#include "engine/write/store_folders.h"
#include "pst/item/item_kind.h"
#include "store/file/file_session.h"

namespace velmarq::engine {
namespace {

namespace fs = std::filesystem;

// Holds as long as the one-mail formats stay together in SaveFormat, with MSG first and PDF last:
// a format added outside that run is refused.
bool isOneMailFileFormat(SaveFormat format) {
    return format >= SAVE_ONE_MSG && format <= SAVE_ONE_PDF;
}

// NotWritten breaks to the same return that a value outside the enum reaches, so both give Failed.
SelectedMailSaveOutcome outcomeOf(const ItemSaveResult& save) {
    switch (save.status) {
        case ItemSaveStatus::Written:
            return SelectedMailSaveOutcome::Saved;
        case ItemSaveStatus::WrittenInPart:
            return SelectedMailSaveOutcome::SavedInPart;
        case ItemSaveStatus::NotWritten:
            break;
    }
    return SelectedMailSaveOutcome::Failed;
}

}  // namespace

SelectedMailSaveResult SaveSelectedMail(const pst::DecodedItem& item, const ItemHandle& handle,
                                        const SelectedMailSave& save, bool advanceRules,
                                        bool ansiSource, const pst::CodePageConverter* converter,
                                        const platform::SourceFile* source) {
    SelectedMailSaveResult result;
    if (item.nItemKind != pst::ITEM_KIND_MAIL) {
        result.outcome = SelectedMailSaveOutcome::NotSaved;
        result.reason = "only mail is saved as files";
        return result;
    }
    if (!isOneMailFileFormat(save.format)) {
        result.outcome = SelectedMailSaveOutcome::NotSaved;
        result.reason = "a mail is saved here as MSG, EML, RTF, HTML or PDF";
        return result;
    }
    // Each save gets the dated folder of its own start; two in one second share it.
    result.repairedFolder = RepairedFolderFor(save.outputPath, save.startTime);
    RemoveDeadSavesLeftoversBeside(save.outputPath);
    std::error_code ec;
    // Looked up before the folders are made, for afterwards the folder would be there in any case.
    // The link itself is examined, and a lookup that fails in another way than "not found" counts
    // as existing, so the folder is kept.
    const bool existed =
        fs::symlink_status(result.repairedFolder, ec).type() != fs::file_type::not_found;
    if (const ExportPathResult dated = CreateExportFolders(result.repairedFolder, {});
        !dated.path) {
        result.reason = dated.error;
        return result;
    }

    SilentSink silent;
    SaveCounts counts;
    std::vector<SaveItemReport> reports;
    store::EmbeddedStaging staging;
    std::optional<fs::path> written;
    try {
        // The session lives inside the try block, so it is destroyed before the file may be
        // removed below.
        std::unique_ptr<store::IMailSession> session = store::makeFileSession(save.fileOptions);
        store::IMailStore& holding = session->defaultStore();
        SaveWriting writing{*session,
                            holding,
                            FindDeletedItemsFolder(holding).deletedItems,
                            staging,
                            silent,
                            counts,
                            reports,
                            WriterRules{.advanceRules = advanceRules,
                                        .ansiSource = ansiSource,
                                        .unicodeStore = true,
                                        .converter = converter}};
        const MailPdfOptions pdf{.labels = save.fileOptions.labels,
                                 .logoJpeg = save.logoJpeg,
                                 .makeDocument = save.makePdfDocument,
                                 .wrapOutput = save.fileOptions.wrapOutput};
        const MailFileTarget target{.format = save.format,
                                    .datedFolder = result.repairedFolder,
                                    .exportFolder = result.repairedFolder,
                                    .reportRow = false,
                                    .pdf = &pdf};
        result.save = WriteWalkItemWith(writing, item, handle, [&](ItemWrite& write) {
            WriteMailFile(write, target, written);
        });
        DiscardStagedItems(writing);
    } catch (const store::StoreError& e) {
        // A path set before the error is dropped, so the result names no file.
        result.save = {ItemSaveStatus::NotWritten, e.userText(), {}, false};
        written.reset();
    }
    // Asked after a StoreError too: the disk's text then replaces the store's. The remove gets
    // `ec`, so a file that cannot be removed does not throw.
    if (source && source->readFailed()) {
        // Not damage: zeros stand where the disk refused, and the file is not the mail's.
        if (written)
            fs::remove(*written, ec);
        result.save = {ItemSaveStatus::NotWritten, source->readFailureText(), {}, false};
        written.reset();
    }
    result.file = written;
    // Without a path even a status of Written ends as Failed.
    result.outcome = written ? outcomeOf(result.save) : SelectedMailSaveOutcome::Failed;
    // Only a folder that was not there before is cleared; an older one may belong to another save
    // of the same second.
    if (!written) {
        result.reason = result.save.reason;
        if (!existed)
            RemoveEmptyFolderTree(result.repairedFolder);
    }
    return result;
}

}  // namespace velmarq::engine
