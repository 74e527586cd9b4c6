#include "engine/core/save_job.h"

#include <ctime>
#include <system_error>

#include "engine/core/lost_and_found.h"

namespace velmarq::engine {

std::optional<int> PartialSelection::stateOf(std::uint64_t nodeId) const {
    auto it = states_.find(nodeId);
    if (it == states_.end())
        return std::nullopt;
    return it->second;
}

int FindFolderCheckState(const PartialSelection& selection, bool stopping, std::uint64_t nodeId,
                         std::uint64_t parentNodeId) {
    if (stopping)
        return kCheckNoAnswer;
    if (parentNodeId != 0) {
        if (auto own = selection.stateOf(nodeId))
            return *own;
        if (auto parent = selection.stateOf(parentNodeId))
            return *parent;
    }
    // Items whose folder is unknown are shown under "Lost&Found", whatever their kind: they follow
    // its box.
    return selection.stateOf(kLostAndFoundNodeId).value_or(kCheckNoAnswer);
}

int FindFolderCheckStateByKey(const PartialSelection& selection, bool stopping,
                              std::uint64_t nodeId, std::uint64_t parentNodeId) {
    if (stopping || selection.empty() || parentNodeId == 0)
        return kCheckNoAnswer;
    return selection.stateOf(nodeId).value_or(kCheckNoAnswer);
}

SaveStartTime LocalSaveStartNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    SaveStartTime start;
    if (!localtime_r(&now, &local))
        return start;
    start.day = local.tm_mday;
    start.month = local.tm_mon + 1;
    start.year = local.tm_year + 1900;
    start.hour = local.tm_hour;
    start.minute = local.tm_min;
    start.second = local.tm_sec;
    return start;
}

bool IsMailFileSave(SaveFormat format) {
    return format >= SAVE_ALL_MSG && format <= SAVE_ALL_PDF;
}

bool NamesAttachmentsOnly(SaveFormat format) {
    return format == SAVE_ALL_RTF || format == SAVE_ALL_HTML || format == SAVE_ONE_RTF ||
           format == SAVE_ONE_HTML;
}

std::uint64_t SaveCounts::written() const {
    std::uint64_t total = 0;
    for (std::uint64_t n : writtenByKind)
        total += n;
    return total;
}

SaveCounts& SaveCounts::operator+=(const SaveCounts& more) {
    for (std::size_t kind = 0; kind < writtenByKind.size(); ++kind)
        writtenByKind[kind] += more.writtenByKind[kind];
    embeddedWritten += more.embeddedWritten;
    writtenInPart += more.writtenInPart;
    notWritten += more.notWritten;
    notRead += more.notRead;
    nodesNotDecoded += more.nodesNotDecoded;
    withoutWriter += more.withoutWriter;
    notSelected += more.notSelected;
    notMail += more.notMail;
    filesWritten += more.filesWritten;
    textReplaced += more.textReplaced;
    return *this;
}

SaveOutcome CompletedOutcomeOf(const SaveCounts& counts) {
    // An item written in part lost something the source holds: the save is not a whole one.
    return counts.notWritten == 0 && counts.writtenInPart == 0 && counts.textReplaced == 0
               ? SaveOutcome::Completed
               : SaveOutcome::CompletedWithItemsNotWritten;
}

std::filesystem::path UniqueOutputPath(const std::filesystem::path& path) {
    // Any entry counts as taken, a dangling link or a file we cannot read included: nothing is
    // ever written over.
    const auto taken = [](const std::filesystem::path& p) {
        std::error_code ec;
        const auto status = std::filesystem::symlink_status(p, ec);
        return status.type() != std::filesystem::file_type::not_found &&
               status.type() != std::filesystem::file_type::none;
    };
    if (!taken(path))
        return path;
    const std::string whole = path.string();
    const std::string stem = whole.size() > 4 ? whole.substr(0, whole.size() - 4) : std::string();
    for (unsigned long n = 1;; ++n) {
        std::filesystem::path candidate = stem + std::to_string(n) + ".pst";
        if (!taken(candidate))
            return candidate;
    }
}

std::filesystem::path RepairedFolderFor(const std::filesystem::path& outputPath,
                                        const SaveStartTime& start) {
    const std::string name = "repaired {" + std::to_string(start.day) + "_" +
                             std::to_string(start.month) + "_" + std::to_string(start.year) + "_" +
                             std::to_string(start.hour) + "_" + std::to_string(start.minute) + "_" +
                             std::to_string(start.second) + "}";
    return outputPath.parent_path() / name;
}

}  // namespace velmarq::engine
