#include "bench/probe/recovery_run.h"

#include "pst/detect/format_detection.h"
#include "pst/scan/normal_scan.h"
#include "pst/scan/tree_walk.h"
#include "res/images.h"

namespace velmarq::bench {

DetectedSource DetectSource(const std::string& file) {
    const platform::StopToken stop;
    const pst::DetectResult detected = pst::DetectPstFormat(file, stop, nullptr);
    DetectedSource source{detected.outcome, nullptr};
    if (detected.outcome == platform::ScanOutcome::Ok)
        source.layout = pst::Layout::forKind(detected.kind, detected.unicode4kPages);
    if (source.outcome == platform::ScanOutcome::Ok && !source.layout)
        source.outcome = platform::ScanOutcome::NotPst;
    return source;
}

const char* LayoutName(const pst::Layout& layout) {
    return layout.isAnsi() ? "ansi" : layout.isUnicode4k() ? "unicode4k" : "unicode";
}

const char* ScanOutcomeName(platform::ScanOutcome outcome) {
    switch (outcome) {
        case platform::ScanOutcome::Ok:
            return "ok";
        case platform::ScanOutcome::Empty:
            return "nothing found";
        case platform::ScanOutcome::Stopped:
            return "stopped";
        case platform::ScanOutcome::OpenFailed:
            return "cannot be opened";
        case platform::ScanOutcome::NotPst:
            return "not a PST file";
        case platform::ScanOutcome::Corrupt:
            return "corrupt";
        case platform::ScanOutcome::ReadFailed:
            return "the source file could not be read";
    }
    return "unknown";
}

ScannedSource::ScannedSource(std::string file, const pst::Layout& layout, bool advance)
    : file_(std::move(file)), layout_(layout), advance_(advance) {}

platform::ScanOutcome ScannedSource::scan() {
    const platform::StopToken stop;
    if (advance_) {
        treeIndex_ = std::make_unique<pst::PstTreeIndex>(layout_);
        const pst::TreeWalkReport report = pst::BuildTreeIndex(file_, *treeIndex_, stop, nullptr);
        scanned_ = report.outcome;
        readFailure_ = report.readFailure;
    } else {
        scanIndex_ = std::make_unique<pst::PstScanIndex>(layout_);
        const pst::NormalScanReport report = pst::BuildScanIndex(file_, *scanIndex_, stop, nullptr);
        scanned_ = report.outcome;
        readFailure_ = report.readFailure;
    }
    return scanned_;
}

const pst::PstIndex& ScannedSource::index() const {
    if (advance_)
        return *treeIndex_;
    return *scanIndex_;
}

engine::TreeLoadOutcome ScannedSource::load(engine::EngineSink& sink, engine::JobControl& control,
                                            const engine::NodeDecodingWrapper& wrap) {
    const engine::TreeLoadJob job{
        .sourcePath = file_, .converter = nullptr, .scannedSource = index().sourceIdentity()};
    return advance_
               ? engine::CAdvanceRecoveryEngine().LoadRecoveredTree(sink, *treeIndex_, job, control,
                                                                    wrap)
               : engine::CRecoveryEngine().LoadRecoveredTree(sink, *scanIndex_, job, control, wrap);
}

engine::SaveJobResult ScannedSource::save(engine::EngineSink& sink, const engine::SaveJob& given,
                                          engine::JobControl& control) {
    // As the window does: the save holds the file to what the scan read.
    engine::SaveJob job = given;
    job.scannedSource = index().sourceIdentity();
    return advance_ ? engine::CAdvanceRecoveryEngine().RunSaveJob(sink, *treeIndex_, job, control)
                    : engine::CRecoveryEngine().RunSaveJob(sink, *scanIndex_, job, control);
}

std::filesystem::path RepairedPstPath(const std::string& source,
                                      const std::filesystem::path& folder) {
    std::string stem = std::filesystem::path(source).filename().string();
    constexpr std::string_view kExtension = ".pst";
    if (stem.size() >= kExtension.size()) {
        const std::string tail = stem.substr(stem.size() - kExtension.size());
        bool matches = true;
        for (std::size_t i = 0; i < tail.size(); ++i) {
            const char c =
                tail[i] >= 'A' && tail[i] <= 'Z' ? static_cast<char>(tail[i] + 32) : tail[i];
            matches = matches && c == kExtension[i];
        }
        if (matches)
            stem.resize(stem.size() - kExtension.size());
    }
    return folder / (stem + " Repaired.pst");
}

engine::SaveJob PstSaveJob(const std::string& source, const std::filesystem::path& outputPath,
                           bool unicodeOutput) {
    engine::SaveJob job;
    job.sourcePath = source;
    job.format = engine::SAVE_ALL_PST;
    job.outputPath = outputPath;
    job.unicodeOutput = unicodeOutput;
    job.startTime = engine::LocalSaveStartNow();
    return job;
}

std::optional<engine::SaveJob> FileSaveJob(const std::string& source, std::string_view format,
                                           const std::filesystem::path& folder) {
    static constexpr std::pair<std::string_view, engine::SaveFormat> kFormats[] = {
        {"msg", engine::SAVE_ALL_MSG}, {"eml", engine::SAVE_ALL_EML},
        {"rtf", engine::SAVE_ALL_RTF}, {"html", engine::SAVE_ALL_HTML},
        {"pdf", engine::SAVE_ALL_PDF},
    };
    for (const auto& [name, saveFormat] : kFormats) {
        if (name != format)
            continue;
        engine::SaveJob job;
        job.sourcePath = source;
        job.format = saveFormat;
        // The window's output path names a file in the chosen folder: the dated folder goes
        // beside it.
        job.outputPath = RepairedPstPath(source, folder);
        job.startTime = engine::LocalSaveStartNow();
        // The window's PDFs carry the program's logo on every page.
        const std::span<const std::uint8_t> logo = res::LogoJpeg();
        job.logoJpeg.assign(logo.begin(), logo.end());
        return job;
    }
    return std::nullopt;
}

const char* SaveOutcomeName(engine::SaveOutcome outcome) {
    switch (outcome) {
        case engine::SaveOutcome::Completed:
            return "completed";
        case engine::SaveOutcome::CompletedWithItemsNotWritten:
            return "completed_with_items_not_written";
        case engine::SaveOutcome::Stopped:
            return "stopped";
        case engine::SaveOutcome::Failed:
            return "failed";
        case engine::SaveOutcome::SourceUnreadable:
            return "source_unreadable";
        case engine::SaveOutcome::NothingToSave:
            return "nothing_to_save";
        case engine::SaveOutcome::FormatNotAvailableYet:
            return "format_not_available_yet";
    }
    return "unknown";
}

}  // namespace velmarq::bench
