/*
 * Decodes one selected item afresh from the index, then either saves it or sends its preview to
 * the sink. Both entry points go through the same decode step, which returns the item or writes
 * the reason for its absence into the shared result. They return early on an empty item, leaving
 * that reason in place, and otherwise set the outcome themselves.
 */
#include "engine/save/selected_mail.h"

#include "engine/core/temp_folder.h"
#include "engine/preview/mail_preview.h"

namespace velmarq::engine {

namespace {

// The decoded item, or the result that says why there is none.
std::optional<pst::DecodedItem> decodeSelected(const pst::PstIndex& index, const ItemHandle& handle,
                                               NodeDecoding& decoder, SelectedMailResult& result,
                                               const platform::SourceFile* source) {
    OneItem decoded = DecodeOneItem(index, decoder, handle);
    // Zeros stand where the read failed: what decoded, or did not, is not the mail.
    if (source && source->readFailed()) {
        // Checked before the item itself, so a failed read takes precedence over StaleHandle and
        // NotDecoded, and even an item that did decode is dropped.
        result.outcome = SelectedMailOutcome::SourceReadFailed;
        result.readFailure = source->readFailureText();
        return std::nullopt;
    }
    if (!decoded.item)
        result.outcome = decoded.outcome == OneItemOutcome::StaleHandle
                             ? SelectedMailOutcome::StaleHandle
                             : SelectedMailOutcome::NotDecoded;
    return std::move(decoded.item);
}

}  // namespace

SelectedMailResult RunSelectedMailSave(const pst::PstIndex& index, const ItemHandle& handle,
                                       NodeDecoding& decoder, const SelectedMailJob& job,
                                       bool advanceRules, const platform::SourceFile* source) {
    SelectedMailResult result;
    const std::optional<pst::DecodedItem> item =
        decodeSelected(index, handle, decoder, result, source);
    if (!item || !job.save)
        return result;
    result.outcome = SelectedMailOutcome::SaveRan;
    // Asked after the decode, so a stop during decoding still prevents the write. The outer
    // outcome stays SaveRan; only `saved` tells that it was stopped.
    if (job.control && job.control->stopping()) {
        result.saved.emplace().outcome = SelectedMailSaveOutcome::Stopped;
        return result;
    }
    result.saved = SaveSelectedMail(*item, handle, *job.save, advanceRules, index.layout().isAnsi(),
                                    job.converter, source);
    return result;
}

SelectedMailResult RunSelectedMailPreview(const pst::PstIndex& index, const ItemHandle& handle,
                                          NodeDecoding& decoder, EngineSink& sink,
                                          const SelectedMailJob& job, const MailPreviewRules& rules,
                                          const platform::SourceFile* source) {
    SelectedMailResult result;
    const std::optional<pst::DecodedItem> item =
        decodeSelected(index, handle, decoder, result, source);
    if (!item)
        return result;
    // Decided before the temporary folder is created, so an item that is not shown leaves nothing
    // on disk.
    if (!ShownAsMail(*item) || !job.singleItemMode) {
        result.outcome = SelectedMailOutcome::NotShown;
        return result;
    }
    const TempFolderResult folder =
        CreateTempFolder(job.tempRoot.empty() ? DefaultTempRoot() : job.tempRoot);
    // The result owns the files, so they outlive this call. Without a folder the optional stays
    // empty and the preview gets a null pointer below.
    if (folder.folder)
        result.attachmentFiles.emplace(*folder.folder);
    else
        result.tempFolderError = folder.error;
    const pst::CodePageConverter fallback;
    BuildMailPreview(*item, rules, job.converter ? *job.converter : fallback,
                     result.attachmentFiles ? &*result.attachmentFiles : nullptr, sink);
    result.outcome = SelectedMailOutcome::Shown;
    return result;
}

}  // namespace velmarq::engine
