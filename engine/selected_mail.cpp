#include "engine/selected_mail.h"

#include "engine/temp_folder.h"

namespace velmarq::engine {

SelectedMailResult RunSelectedMailPreview(const pst::PstIndex& index, const ItemHandle& handle,
                                          NodeDecoding& decoder, EngineSink& sink,
                                          const SelectedMailJob& job,
                                          const MailPreviewRules& rules) {
    SelectedMailResult result;
    OneItemDecode decoded = DecodeOneItem(index, handle, decoder);
    result.outcome = decoded.outcome;
    if (!decoded.item)
        return result;
    if (decoded.item->nItemKind != pst::ITEM_KIND_MAIL || !job.singleItemMode) {
        result.outcome = OneItemOutcome::NotShown;
        return result;
    }
    const TempFolderResult folder =
        CreateTempFolder(job.tempRoot.empty() ? DefaultTempRoot() : job.tempRoot);
    if (folder.folder)
        result.attachmentFiles.emplace(*folder.folder);
    else
        result.tempFolderError = folder.error;
    const pst::CodePageConverter fallback;
    BuildMailPreview(*decoded.item, rules, job.converter ? *job.converter : fallback,
                     result.attachmentFiles ? &*result.attachmentFiles : nullptr, sink);
    result.outcome = OneItemOutcome::Shown;
    return result;
}

}  // namespace velmarq::engine
