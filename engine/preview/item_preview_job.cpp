/*
 * Decodes one item by its handle and sends it either to its preview dialog or out as a listed row.
 * RunItemPreview opens the source and derives the rules from the index and the scan procedure;
 * PreviewOneItem then decodes, checks for failures, picks the target and calls the builder. Each
 * early return comes before any builder runs, so the sink receives nothing from a builder unless
 * the outcome is Previewed or Listed.
 */
#include "engine/preview/item_preview_job.h"

#include "engine/core/one_item_decode.h"
#include "engine/preview/appointment_preview.h"
#include "engine/preview/journal_preview.h"
#include "engine/preview/task_preview.h"

namespace velmarq::engine {
namespace {

ItemPreviewOutcome outcomeOf(OneItemOutcome decoded) {
    switch (decoded) {
        case OneItemOutcome::StaleHandle:
            return ItemPreviewOutcome::StaleHandle;
        case OneItemOutcome::SourceUnreadable:
            return ItemPreviewOutcome::SourceUnreadable;
        default:
            return ItemPreviewOutcome::NotDecoded;
    }
}

bool previewable(std::uint32_t kind) {
    return kind == pst::ITEM_KIND_APPOINTMENT || kind == pst::ITEM_KIND_JOURNAL ||
           kind == pst::ITEM_KIND_TASK;
}

// Expects a kind that previewable() has accepted: whatever is not an appointment is taken for a
// journal entry or task.
bool dialogAsks(std::uint32_t kind, const ItemPreviewJob& job) {
    return kind == pst::ITEM_KIND_APPOINTMENT ? job.singleItemMode : job.taskJournalPreviewOpen;
}

// The dialog's target: files in the private temporary folder, or none when it cannot be used.
PreviewTarget dialogTarget(const ItemPreviewJob& job, const ItemPreviewRules& rules,
                           ItemPreviewResult& result) {
    // A failed folder does not stop the preview: the error is kept in the result and the target
    // carries a null file store.
    TempFolderResult folder = CreateTempFolder(job.tempRoot);
    if (folder.folder)
        result.files.emplace(*folder.folder);
    else
        result.tempFolderError = folder.error;
    // The target points into result.files, so the result must stay in place until the builder has
    // returned. The converter is handed on for ANSI files only; null tells the builder that the
    // texts are UTF-16.
    return DialogPreview{result.files ? &*result.files : nullptr,
                         rules.ansiFile ? job.converter : nullptr};
}

}  // namespace

ItemPreviewResult PreviewOneItem(const pst::PstIndex& index, NodeDecoding& decoder,
                                 const ItemHandle& handle, const ItemPreviewJob& job,
                                 const ItemPreviewRules& rules, EngineSink& sink,
                                 JobCounters& counters, const platform::SourceFile* source) {
    ItemPreviewResult result;
    OneItem decoded = DecodeOneItem(index, decoder, handle);
    // Zeros stand where the read failed: what decoded, or did not, is not the item.
    if (source && source->readFailed()) {
        result.outcome = ItemPreviewOutcome::SourceReadFailed;
        result.readFailure = source->readFailureText();
        return result;
    }
    if (!decoded.item) {
        result.outcome = outcomeOf(decoded.outcome);
        return result;
    }
    const pst::DecodedItem& item = *decoded.item;
    if (!previewable(item.nItemKind)) {
        result.outcome = ItemPreviewOutcome::NotPreviewable;
        return result;
    }
    const bool dialog = dialogAsks(item.nItemKind, job);
    // The temporary folder is made only on the dialog branch; a listed item leaves no files
    // behind.
    const PreviewTarget target = dialog ? dialogTarget(job, rules, result)
                                        : PreviewTarget(ListPreview{{handle, false}, &counters});
    switch (item.nItemKind) {
        case pst::ITEM_KIND_APPOINTMENT:
            BuildAppointmentPreview(item, target, sink);
            break;
        case pst::ITEM_KIND_JOURNAL:
            BuildJournalPreview(item, target, sink);
            break;
        // Only tasks arrive here, because previewable() has already turned away every other kind.
        default:
            BuildTaskPreview(item, target, TaskContactLinesFor(rules.ansiFile, rules.advanceScan),
                             sink);
            break;
    }
    result.outcome = dialog ? ItemPreviewOutcome::Previewed : ItemPreviewOutcome::Listed;
    return result;
}

ItemPreviewResult RunItemPreview(const pst::PstIndex& index, pst::ScanProcedure procedure,
                                 const ItemHandle& handle, ItemPreviewJob job, EngineSink& sink,
                                 JobCounters& counters) {
    // Owns the decoder and the file used below, so it has to live until PreviewOneItem returns.
    OneItemSource source;
    if (!source.open(job.sourcePath, job.scannedSource, index, procedure, job.converter)) {
        ItemPreviewResult unreadable;
        unreadable.outcome = ItemPreviewOutcome::SourceUnreadable;
        unreadable.sourceOpenError = source.file().openError();
        return unreadable;
    }
    const ItemPreviewRules rules{index.layout().isAnsi(), procedure == pst::ScanProcedure::Advance};
    return PreviewOneItem(index, source.decoder(), handle, job, rules, sink, counters,
                          &source.file());
}

}  // namespace velmarq::engine
