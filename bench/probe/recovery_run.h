// One recovery as the window runs it, in the steps the measurement programs time apart: format
// detection, the chosen scan, the tree load and the save, each through the engine class of the
// chosen scan. The scan's index lives here, so both engine jobs see the same one.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/engine_sink.h"
#include "engine/core/job_control.h"
#include "engine/core/node_decoding.h"
#include "engine/core/save_job.h"
#include "engine/recovery_engine.h"
#include "platform/scan_services.h"
#include "pst/index/scan_index.h"
#include "pst/index/tree_index.h"
#include "pst/ndb/layout.h"

namespace velmarq::bench {

// The layout detection found; null when the file cannot be opened or is not a PST (outcome says
// which).
struct DetectedSource {
    platform::ScanOutcome outcome = platform::ScanOutcome::NotPst;
    const pst::Layout* layout = nullptr;
};
DetectedSource DetectSource(const std::string& file);

const char* LayoutName(const pst::Layout& layout);
const char* ScanOutcomeName(platform::ScanOutcome outcome);

class ScannedSource {
  public:
    ScannedSource(std::string file, const pst::Layout& layout, bool advance);

    // Runs the scan into a fresh index; its outcome is kept.
    platform::ScanOutcome scan();
    // Why a read of the source failed during the scan (outcome ReadFailed); else empty.
    const std::string& readFailure() const { return readFailure_; }
    // Whether the scan left an index the jobs can walk: a scan that refused the file (e.g. the
    // "Advance Scan" on a file whose block tree root is gone) leaves nothing to load or save.
    bool loadable() const { return scanned_ == platform::ScanOutcome::Ok; }

    const pst::PstIndex& index() const;
    bool advance() const { return advance_; }
    const std::string& file() const { return file_; }

    engine::TreeLoadOutcome load(engine::EngineSink& sink, engine::JobControl& control,
                                 const engine::NodeDecodingWrapper& wrap = {});
    engine::SaveJobResult save(engine::EngineSink& sink, const engine::SaveJob& job,
                               engine::JobControl& control);

  private:
    std::string file_;
    const pst::Layout& layout_;
    bool advance_;
    platform::ScanOutcome scanned_ = platform::ScanOutcome::Empty;
    std::string readFailure_;
    std::unique_ptr<pst::PstScanIndex> scanIndex_;
    std::unique_ptr<pst::PstTreeIndex> treeIndex_;
};

// The window's default name for the new PST: "<the source's name without .pst> Repaired.pst",
// placed in folder.
std::filesystem::path RepairedPstPath(const std::string& source,
                                      const std::filesystem::path& folder);

// A whole-mailbox save into a new PST at outputPath (its name made unique by the job).
engine::SaveJob PstSaveJob(const std::string& source, const std::filesystem::path& outputPath,
                           bool unicodeOutput);

// A whole-mailbox save as files of the format named "msg", "eml", "rtf" or "html"; the dated
// folder is made in folder. None for another name.
std::optional<engine::SaveJob> FileSaveJob(const std::string& source, std::string_view format,
                                           const std::filesystem::path& folder);

// The outcome's name in the programs' output ("completed", "nothing_to_save", ...).
const char* SaveOutcomeName(engine::SaveOutcome outcome);

}  // namespace velmarq::bench
