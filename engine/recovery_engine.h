// The two engine classes: `CRecoveryEngine` reads the index of the normal scan,
// `CAdvanceRecoveryEngine` the index of the "Advance Scan". Each serves ANSI and Unicode files (the
// index's layout says which) and is a thin entry point over the shared job code.
#pragma once

#include <optional>
#include <string>

#include "engine/core/engine_sink.h"
#include "engine/core/job_control.h"
#include "engine/core/node_decoding.h"
#include "engine/core/save_job.h"
#include "engine/load/tree_load.h"
#include "engine/preview/item_preview_job.h"
#include "engine/save/selected_mail.h"
#include "platform/source_file.h"
#include "pst/index/scan_index.h"
#include "pst/index/tree_index.h"
#include "pst/text/code_page.h"

namespace velmarq::engine {

// What a load job takes from the window, copied when the job starts.
struct TreeLoadJob {
    std::string sourcePath;
    const pst::CodePageConverter* converter = nullptr;  // null: the default code page
    // Threads that decode items ahead of the walk: 0 for one per core, 1 for none. What is
    // listed is the same whatever the number.
    unsigned decodeWorkers = 0;
    // The source as the scan read it (the index's sourceIdentity()): a file that changed since
    // is a read failure. None: not checked.
    std::optional<platform::SourceIdentity> scannedSource{};
};

class CRecoveryEngine {
  public:
    // Loads the file's name-to-ID map into the index when it has none yet; nothing else of the
    // index is changed. `wrap`, when given, sees every node the walk decodes.
    TreeLoadOutcome LoadRecoveredTree(EngineSink& sink, pst::PstScanIndex& index,
                                      const TreeLoadJob& job, JobControl& control,
                                      const NodeDecodingWrapper& wrap = {});
    // Shows one mail (no save asked for): decodes the item's node again, attachment contents
    // included, and sends its preview; with a save, saves the mail as a file instead and sends
    // nothing (see selected_mail_save.h). The index is only read; it must hold its name-to-ID map
    // already (the tree load reads it). The appointment, task and journal previews get an entry
    // of their own beside this one, over the same DecodeOneItem.
    SelectedMailResult ProcessSelectedMail(EngineSink& sink, const pst::PstScanIndex& index,
                                           const ItemHandle& item, const SelectedMailJob& job);
    // One appointment, journal entry or task for its preview dialog (see item_preview_job.h).
    ItemPreviewResult PreviewCalendarJournalTask(EngineSink& sink, const pst::PstScanIndex& index,
                                                 const ItemHandle& item, const ItemPreviewJob& job,
                                                 JobCounters& counters);
    // Saves the recovered mailbox (see save_job.h). Like the load, it loads the name-to-ID map
    // into the index when it has none yet and changes nothing else of it.
    SaveJobResult RunSaveJob(EngineSink& sink, pst::PstScanIndex& index, const SaveJob& job,
                             JobControl& control, const NodeDecodingWrapper& wrap = {});
};

class CAdvanceRecoveryEngine {
  public:
    TreeLoadOutcome LoadRecoveredTree(EngineSink& sink, pst::PstTreeIndex& index,
                                      const TreeLoadJob& job, JobControl& control,
                                      const NodeDecodingWrapper& wrap = {});
    SelectedMailResult ProcessSelectedMail(EngineSink& sink, const pst::PstTreeIndex& index,
                                           const ItemHandle& item, const SelectedMailJob& job);
    ItemPreviewResult PreviewCalendarJournalTask(EngineSink& sink, const pst::PstTreeIndex& index,
                                                 const ItemHandle& item, const ItemPreviewJob& job,
                                                 JobCounters& counters);
    SaveJobResult RunSaveJob(EngineSink& sink, pst::PstTreeIndex& index, const SaveJob& job,
                             JobControl& control, const NodeDecodingWrapper& wrap = {});
};

}  // namespace velmarq::engine
