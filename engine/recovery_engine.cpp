/*
 * Connects the two engine classes to one shared set of functions for loading the tree, saving, and
 * showing a single mail. Each public method passes on its scan procedure, Normal or Advance, which
 * the shared code turns into decode settings and rule flags. Tree loads and saves open the file
 * through TreeJobSource, which supplies the reader, the decoder and the worker decoders for the
 * walk. A single mail goes through OneItemSource with a const index, and calendar, journal and
 * task previews go straight to RunItemPreview.
 */
#include "engine/recovery_engine.h"

#include <algorithm>
#include <thread>

#include "engine/core/node_decoding.h"
#include "engine/load/ipm_subtree.h"
#include "engine/save/save_walk.h"
#include "platform/heap_use.h"
#include "platform/source_file.h"
#include "pst/ltp/name_to_id_map.h"
#include "pst/ndb/block_reader.h"
#include "store/pst/leftover_files.h"

namespace velmarq::engine {
namespace {

// The final name the hidden file of a large attachment's content is named for: none is ever
// made under it.
constexpr const char* kContentName = "velmarq-content";

// The source of a whole-tree job: the file opened read-only, block access over the index, the
// name-to-ID map loaded into the index when it has none yet, and the decoder the walk asks.
class TreeJobSource {
  public:
    // Must have returned true before decoder() or reader() is called, since both dereference
    // optionals that are filled only here. The order of steps matters: the name-to-ID map is
    // loaded through the reader, and the settings are derived from the index after that, when the
    // map can already be in place.
    bool open(const std::string& path, const std::optional<platform::SourceIdentity>& scanned,
              pst::PstIndex& index, pst::ScanProcedure procedure,
              const pst::CodePageConverter* converter, bool skipAttachmentData,
              const NodeDecodingWrapper& wrap, const SaveJob* save = nullptr) {
        if (!file_->open(path, scanned))
            return false;
        reader_.emplace(*file_, index);
        // A map already in the index is kept, so a later job on the same index does not load it
        // again.
        if (!index.empty() && !index.nameToIdMap())
            pst::PrepareNameToIdMap(*reader_, index, procedure);
        settings_ = DecodeSettingsFor(index, procedure, converter, skipAttachmentData);
        // Only a save passes itself in. A tree load leaves the node size limit and the place for
        // large contents as DecodeSettingsFor set them.
        if (save) {
            settings_.options.maxBytesPerNode = save->maxBytesPerNode;
            const std::filesystem::path folder = save->outputPath.parent_path();
            // A bare file name has an empty parent path: "out.pst" gives "." (the current folder),
            // while "a/out.pst" gives "a".
            settings_.largeContentFolder = folder.empty() ? std::filesystem::path(".") : folder;
            settings_.largeContentName = store::TemporaryNamePatternOfThisProcess(kContentName);
        }
        decoder_.emplace(*reader_, settings_);
        // With no wrapper, or one that returns null, decoder() hands out the plain decoder.
        wrapped_ = wrap ? wrap(*decoder_) : nullptr;
        return true;
    }
    NodeDecoding& decoder() { return wrapped_ ? *wrapped_ : *decoder_; }
    const platform::SourceFile& file() const { return *file_; }
    pst::BlockReader& reader() { return *reader_; }
    // Decoders of their own for worker threads; none when a wrapper watches every decode.
    DecodeWorkers workers(const pst::PstIndex& index, unsigned wanted) {
        if (wrapped_)
            return {};
        // hardware_concurrency may return 0 when the number is not known, hence the minimum of
        // one. A wanted count of 0 gives 8 on a machine that reports 8 threads, and 1 when none is
        // reported; a wanted count of 3 stays 3.
        if (wanted == 0)
            wanted = std::max(1u, std::thread::hardware_concurrency());
        // The factory keeps this object's address and a reference to the index, so both must stay
        // in place until the workers are done. Each call makes a separate decoding over the same
        // file and settings.
        return DecodeWorkers{
            .make = [this, &index] { return MakeOwnReaderDecoding(*file_, index, settings_); },
            .count = wanted};
    }

  private:
    // Members are destroyed in reverse order: the wrapper before the decoder it was made from,
    // then the reader, and last the file beneath them. Keep this order of declaration.
    std::unique_ptr<platform::SourceFile> file_ = platform::MakeSourceFile();
    std::optional<pst::BlockReader> reader_;
    pst::ItemDecodeSettings settings_;
    std::optional<IndexNodeDecoding> decoder_;
    std::unique_ptr<NodeDecoding> wrapped_;
};

TreeLoadOutcome loadFromFile(EngineSink& sink, pst::PstIndex& index, pst::ScanProcedure procedure,
                             const TreeLoadJob& job, JobControl& control,
                             const NodeDecodingWrapper& wrap) {
    platform::NoteWorkerArena();
    // The load lists items; attachment contents are not needed to count them.
    TreeJobSource source;
    if (!source.open(job.sourcePath, job.scannedSource, index, procedure, job.converter,
                     /*skipAttachmentData=*/true, wrap))
        return TreeLoadOutcome::SourceUnreadable;
    // Tested after the open, so that an unreadable file is reported as such even when the index is
    // empty.
    if (index.empty())
        return TreeLoadOutcome::NothingToLoad;
    // Two independent switches: advanceRules follows the engine that was called,
    // ansiFolderMessages the layout of the file.
    const TreeLoadRules rules{.advanceRules = procedure == pst::ScanProcedure::Advance,
                              .ansiFolderMessages = index.layout().isAnsi(),
                              .source = &source.file()};
    // The source is a local that outlives this call, which the worker factory needs because it
    // points back into it.
    const TreeLoadOutcome outcome = RunTreeLoad(index, source.decoder(), sink, control, rules,
                                                source.workers(index, job.decodeWorkers));
    platform::ReturnFreeHeap();  // as after a save, though the source is still open
    return outcome;
}

// A function of its own so that the source, a local, is destroyed on return, before saveFromFile
// gives the freed heap back.
SaveJobResult saveWithSource(EngineSink& sink, pst::PstIndex& index, pst::ScanProcedure procedure,
                             const SaveJob& job, JobControl& control,
                             const NodeDecodingWrapper& wrap) {
    platform::NoteWorkerArena();
    // The save writes attachment contents, except in the formats that only name them.
    TreeJobSource source;
    // NamesAttachmentsOnly fills the skipAttachmentData argument, and &job brings in the node size
    // limit and the folder for large contents.
    if (!source.open(job.sourcePath, job.scannedSource, index, procedure, job.converter,
                     NamesAttachmentsOnly(job.format), wrap, &job)) {
        SaveJobResult unreadable;
        unreadable.outcome = SaveOutcome::SourceUnreadable;
        return unreadable;
    }
    // Needs the opened reader, and must come before the walk, which receives these folder ids in
    // its rules.
    const StoreFolderIds named = ReadStoreFolderIds(source.reader(), index, procedure);
    const SaveWalkRules rules{.advanceRules = procedure == pst::ScanProcedure::Advance,
                              .ansiSource = index.layout().isAnsi(),
                              .ipmSubtreeId = named.ipmSubtree,
                              .wastebasketId = named.wastebasket,
                              .otherStandardIds = named.otherStandard(),
                              .source = &source.file()};
    return RunSaveWalk(index, source.decoder(), sink, control, job, rules,
                       source.workers(index, job.decodeWorkers));
}

// The save's buffers are all freed once its source is closed; what the heap kept of them goes
// back to the system, so that a save leaves the program as small as it found it.
SaveJobResult saveFromFile(EngineSink& sink, pst::PstIndex& index, pst::ScanProcedure procedure,
                           const SaveJob& job, JobControl& control,
                           const NodeDecodingWrapper& wrap) {
    // Held in a local so that the heap is returned before the caller gets the result, also when
    // the source could not be read.
    SaveJobResult result = saveWithSource(sink, index, procedure, job, control, wrap);
    platform::ReturnFreeHeap();
    return result;
}

// Saves or previews one mail, depending on job.save. Either way it opens the file anew and takes
// the index as it stands, without adding to it.
SelectedMailResult showMailFromFile(EngineSink& sink, const pst::PstIndex& index,
                                    pst::ScanProcedure procedure, const ItemHandle& item,
                                    const SelectedMailJob& job) {
    // Showing one mail reads its attachment contents even though the tree load skipped them.
    OneItemSource source;
    if (!source.open(job.sourcePath, job.scannedSource, index, procedure, job.converter)) {
        SelectedMailResult unreadable;
        unreadable.outcome = SelectedMailOutcome::SourceUnreadable;
        // Copied out now, because the source that holds the error is destroyed on return.
        unreadable.sourceOpenError = source.file().openError();
        return unreadable;
    }
    // Declared after the source, so the wrapper is destroyed before the decoder it was given.
    const std::unique_ptr<NodeDecoding> wrapped =
        job.wrapDecoder ? job.wrapDecoder(source.decoder()) : nullptr;
    NodeDecoding& decoder = wrapped ? *wrapped : source.decoder();
    // The save is not handed the sink; its outcome reaches the caller through the returned result.
    if (job.save)
        return RunSelectedMailSave(index, item, decoder, job,
                                   procedure == pst::ScanProcedure::Advance, &source.file());
    // Normal keeps the fallback to the conversation topic and Advance turns it off.
    // MakeMailContent also reads this flag to choose the rules for embedded messages, so it
    // affects more than the subject.
    const MailPreviewRules rules{.subjectFallsBackToTopic =
                                     procedure != pst::ScanProcedure::Advance};
    return RunSelectedMailPreview(index, item, decoder, sink, job, rules, &source.file());
}

}  // namespace

// Each engine ties an index type to a procedure: PstScanIndex goes with Normal, PstTreeIndex with
// Advance. The shared functions take both as a PstIndex, so the procedure passed here must match
// the class.
SelectedMailResult CRecoveryEngine::ProcessSelectedMail(EngineSink& sink,
                                                        const pst::PstScanIndex& index,
                                                        const ItemHandle& item,
                                                        const SelectedMailJob& job) {
    return showMailFromFile(sink, index, pst::ScanProcedure::Normal, item, job);
}

SelectedMailResult CAdvanceRecoveryEngine::ProcessSelectedMail(EngineSink& sink,
                                                               const pst::PstTreeIndex& index,
                                                               const ItemHandle& item,
                                                               const SelectedMailJob& job) {
    return showMailFromFile(sink, index, pst::ScanProcedure::Advance, item, job);
}

// The index is not const because opening the source may store the name-to-ID map in it.
TreeLoadOutcome CRecoveryEngine::LoadRecoveredTree(EngineSink& sink, pst::PstScanIndex& index,
                                                   const TreeLoadJob& job, JobControl& control,
                                                   const NodeDecodingWrapper& wrap) {
    return loadFromFile(sink, index, pst::ScanProcedure::Normal, job, control, wrap);
}

TreeLoadOutcome CAdvanceRecoveryEngine::LoadRecoveredTree(EngineSink& sink,
                                                          pst::PstTreeIndex& index,
                                                          const TreeLoadJob& job,
                                                          JobControl& control,
                                                          const NodeDecodingWrapper& wrap) {
    return loadFromFile(sink, index, pst::ScanProcedure::Advance, job, control, wrap);
}

// The index can change here too, when a save runs on one that has no name-to-ID map yet.
SaveJobResult CRecoveryEngine::RunSaveJob(EngineSink& sink, pst::PstScanIndex& index,
                                          const SaveJob& job, JobControl& control,
                                          const NodeDecodingWrapper& wrap) {
    return saveFromFile(sink, index, pst::ScanProcedure::Normal, job, control, wrap);
}

// Advance reaches both the decode settings and the walk's advanceRules from this one argument.
SaveJobResult CAdvanceRecoveryEngine::RunSaveJob(EngineSink& sink, pst::PstTreeIndex& index,
                                                 const SaveJob& job, JobControl& control,
                                                 const NodeDecodingWrapper& wrap) {
    return saveFromFile(sink, index, pst::ScanProcedure::Advance, job, control, wrap);
}

// The counters come from the caller instead of being made for each call, so several previews can
// add to the same totals.
ItemPreviewResult CRecoveryEngine::PreviewCalendarJournalTask(EngineSink& sink,
                                                              const pst::PstScanIndex& index,
                                                              const ItemHandle& item,
                                                              const ItemPreviewJob& job,
                                                              JobCounters& counters) {
    return RunItemPreview(index, pst::ScanProcedure::Normal, item, job, sink, counters);
}

// Differs from the normal engine only in the index type and the procedure, so a change meant for
// both belongs in RunItemPreview.
ItemPreviewResult CAdvanceRecoveryEngine::PreviewCalendarJournalTask(EngineSink& sink,
                                                                     const pst::PstTreeIndex& index,
                                                                     const ItemHandle& item,
                                                                     const ItemPreviewJob& job,
                                                                     JobCounters& counters) {
    return RunItemPreview(index, pst::ScanProcedure::Advance, item, job, sink, counters);
}

}  // namespace velmarq::engine
