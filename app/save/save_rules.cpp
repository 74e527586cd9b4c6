/*
 * Plain functions that decide how a save behaves, each from its arguments alone, so they share no
 * state and can be called in any order.
 */
#include "app/save/save_rules.h"

#include <algorithm>
#include <limits>

#include "engine/core/save_job.h"

namespace velmarq::app {
namespace {

constexpr double kGigabyte = 1073741824.0;
constexpr double kOversizeGigabytes = 1.9;

// Values above 2147483647 stop there; a plain cast would change them, even to a negative number.
int ClampToInt(std::uint64_t value) {
    return static_cast<int>(std::min<std::uint64_t>(
        value, static_cast<std::uint64_t>(std::numeric_limits<int>::max())));
}

}  // namespace

std::filesystem::path SaveOutputPath(const std::string& folderText, const std::string& baseName,
                                     const std::string& repairedWord) {
    std::string path = folderText;
    if (path.empty() || path.back() != '/')
        path += '/';
    path += baseName;
    path += ' ';
    path += repairedWord;
    path += ".pst";
    return std::filesystem::path(path);
}

std::string DestinationFolderText(const std::filesystem::path& outputPath) {
    const std::string text = outputPath.string();
    const std::size_t slash = text.rfind('/');
    if (slash == std::string::npos)
        return {};
    return text.substr(0, slash + 1);
}

OversizeCheck OversizeCheckFor(int saveFormat, bool unicodeOutput,
                               std::optional<std::uint64_t> sourceSize) {
    // The format is tested before the size, so an unreadable size does not end a save that has no
    // question to ask.
    if (saveFormat != engine::SAVE_ALL_PST || unicodeOutput)
        return OversizeCheck::None;
    if (!sourceSize)
        return OversizeCheck::EndSilently;
    const double gigabytes = static_cast<double>(*sourceSize) / kGigabyte;
    // The limit falls between two sizes: 2040109465 bytes go on, 2040109466 bytes ask.
    return gigabytes >= kOversizeGigabytes ? OversizeCheck::Ask : OversizeCheck::None;
}

int SaveProgressTotal(bool partialSelection, int partialTotal, const KindCounts& counts) {
    if (partialSelection)
        return partialTotal;
    std::uint64_t total = 0;
    for (const std::uint64_t count :
         {counts.m_nMailCount, counts.m_nContactCount, counts.m_nCalendarCount, counts.m_nTaskCount,
          counts.m_nNoteCount, counts.m_nJournalCount})
        total += count;
    return ClampToInt(total);
}

bool SaveProgressSteps(int counted, int total) {
    // With a total of 10, counts 0 to 4 move the bar and 5 does not; a total of 5 or less gives no
    // steps.
    return total > 0 && counted < total - 5;
}

bool SaveClearsFolderChecks(std::optional<engine::SaveOutcome> outcome) {
    // An empty optional equals neither value, so a job without a result gives false.
    return outcome == engine::SaveOutcome::Completed ||
           outcome == engine::SaveOutcome::CompletedWithItemsNotWritten;
}

}  // namespace velmarq::app
