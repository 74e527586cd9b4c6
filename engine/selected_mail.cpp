/*
 * Turns one chosen item into a mail preview for the sink: it decodes the item, checks its kind and
 * the job's mode, makes a temp folder and builds the preview. Each early return sets its outcome
 * and builds nothing.
 */
#include "engine/selected_mail.h"

#include "engine/temp_folder.h"

namespace velmarq::engine {

SelectedMailResult RunSelectedMailPreview(const pst::PstIndex& index, const ItemHandle& handle,
                                          NodeDecoding& decoder, EngineSink& sink,
                                          const SelectedMailJob& job,
                                          const MailPreviewRules& rules) {
    SelectedMailResult result;
    OneItem decoded = DecodeOneItem(index, decoder, handle);
    // A stale handle is passed on as such; any other failure to decode becomes NotDecoded.
    if (!decoded.item) {
        result.outcome = decoded.outcome == OneItemOutcome::StaleHandle
                             ? SelectedMailOutcome::StaleHandle
                             : SelectedMailOutcome::NotDecoded;
        return result;
    }
    if (decoded.item->nItemKind != pst::ITEM_KIND_MAIL || !job.singleItemMode) {
        result.outcome = SelectedMailOutcome::NotShown;
        return result;
    }
    // A missing temp folder does not stop the preview: the error text is kept in the result, and
    // BuildMailPreview gets a null pointer in place of the attachment files.
    const TempFolderResult folder =
        CreateTempFolder(job.tempRoot.empty() ? DefaultTempRoot() : job.tempRoot);
    if (folder.folder)
        result.attachmentFiles.emplace(*folder.folder);
    else
        result.tempFolderError = folder.error;
    const pst::CodePageConverter fallback;
    BuildMailPreview(*decoded.item, rules, job.converter ? *job.converter : fallback,
                     result.attachmentFiles ? &*result.attachmentFiles : nullptr, sink);
    result.outcome = SelectedMailOutcome::Shown;
    return result;
}

}  // namespace velmarq::engine
