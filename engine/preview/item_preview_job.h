// engine/preview/ holds every kind's preview and listed row, the listing of one item, and the
// preview job.
//
// The preview half of the one-item jobs: one appointment, journal entry or task, decoded by its
// handle and shown in its preview dialog, or listed as the tree load lists it when no dialog asks
// for it. Other kinds are not previewed here.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "engine/core/engine_sink.h"
#include "engine/core/item_handle.h"
#include "engine/core/job_control.h"
#include "engine/core/node_decoding.h"
#include "engine/core/temp_attachment_files.h"
#include "engine/core/temp_folder.h"
#include "platform/source_file.h"
#include "pst/index/pst_index.h"
#include "pst/text/code_page.h"

namespace velmarq::engine {

// What the job takes from the window, copied when it starts: nothing is read from shared state
// while it runs.
struct ItemPreviewJob {
    std::string sourcePath;
    const pst::CodePageConverter* converter = nullptr;  // null: the default code page
    bool singleItemMode = false;                        // an appointment goes to its preview dialog
    bool taskJournalPreviewOpen = false;  // a journal entry or task goes to its preview dialog
    std::filesystem::path tempRoot = DefaultTempRoot();  // where the private folder is made
    // The source as the scan read it (the index's sourceIdentity()): a file that changed since
    // is a read failure. None: not checked.
    std::optional<platform::SourceIdentity> scannedSource{};
};

// The variant differences a preview follows.
struct ItemPreviewRules {
    bool ansiFile = false;
    bool advanceScan = false;
};

enum class ItemPreviewOutcome {
    Previewed,         // the preview record went to the dialog
    Listed,            // the item went out with the list messages (no dialog asked for it)
    NotPreviewable,    // decoded, but not an appointment, journal entry or task: nothing sent
    StaleHandle,       // the handle names no node of this index: nothing sent
    SourceUnreadable,  // nothing sent
    SourceReadFailed,  // a read of the source failed, or it is not the file scanned: nothing sent
    NotDecoded,        // nothing sent
};

struct ItemPreviewResult {
    ItemPreviewOutcome outcome = ItemPreviewOutcome::NotDecoded;
    // The dialog's attachment files; they are deleted when the caller lets this go, once the
    // dialog is closed.
    std::optional<TempAttachmentFiles> files;
    // Why the private temporary folder could not be used; the preview then lists no attachment.
    std::string tempFolderError;
    std::string readFailure{};  // the cause of SourceReadFailed, in the system's words
    // SourceUnreadable: the system's cause (an errno value); 0 otherwise.
    int sourceOpenError = 0;
};

// The core of the job, over any decoder. A failed read of `source` (when given) sends nothing.
ItemPreviewResult PreviewOneItem(const pst::PstIndex& index, NodeDecoding& decoder,
                                 const ItemHandle& handle, const ItemPreviewJob& job,
                                 const ItemPreviewRules& rules, EngineSink& sink,
                                 JobCounters& counters,
                                 const platform::SourceFile* source = nullptr);

// Opens the job's source file and runs the core over the index's own decoder.
ItemPreviewResult RunItemPreview(const pst::PstIndex& index, pst::ScanProcedure procedure,
                                 const ItemHandle& handle, ItemPreviewJob job, EngineSink& sink,
                                 JobCounters& counters);

}  // namespace velmarq::engine
