// app/save/ holds saving: the rules, the dialogs, the partial save, the results.
//
// The rules of a save that depend on nothing but their inputs: where the new PST goes, what the
// destination field shows, when the size question is asked, and how the save's progress moves.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "app/filing/recovery_state.h"
#include "engine/core/save_job.h"

namespace velmarq::app {

// "<folder>/<base name> <word>.pst"; the "/" is added only when the folder text lacks it.
std::filesystem::path SaveOutputPath(const std::string& folderText, const std::string& baseName,
                                     const std::string& repairedWord);

// The folder part of an output path, up to and including its last "/" ("/" for the root); empty
// when the path has none.
std::string DestinationFolderText(const std::filesystem::path& outputPath);

enum class OversizeCheck {
    None,         // go on without asking
    Ask,          // ask whether to go on with an ANSI file that may not hold everything
    EndSilently,  // the source's size cannot be read: end the command without a message
};

// The ANSI layout holds about 2 GB: a PST save in it from a source of 1.9 GB (of 2^30 bytes) or
// more asks first. The size matters only for that save; none means it could not be read.
OversizeCheck OversizeCheckFor(int saveFormat, bool unicodeOutput,
                               std::optional<std::uint64_t> sourceSize);

// The progress bar's range: the partial save's count, else the per-kind counters above 0.
int SaveProgressTotal(bool partialSelection, int partialTotal, const KindCounts& counts);

// Whether the message counted as `counted` (from 0) moves the bar: the bar stops five steps short
// of its end, and a total of 0 never moves.
bool SaveProgressSteps(int counted, int total);

// Whether a save that ended so unchecks the folder tree: only a save that ran to its end does; a
// failed, refused or stopped save leaves the folders checked for the next try. None: the job gave
// no result.
bool SaveClearsFolderChecks(std::optional<engine::SaveOutcome> outcome);

}  // namespace velmarq::app
