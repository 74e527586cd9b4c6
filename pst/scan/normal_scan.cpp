#include "pst/scan/normal_scan.h"

#include "pst/scan/crypt_guess.h"
#include "pst/scan/scan_node_tree.h"

namespace velmarq::pst {

using platform::ProgressBar;

NormalScanReport BuildScanIndex(const std::string& path, PstScanIndex& index,
                                const platform::StopToken& stop, platform::ScanObserver* observer,
                                const ScanPassOptions& options) {
    NormalScanReport report;
    index.reset();
    platform::SourceFile file;
    if (!file.open(path)) {
        report.outcome = platform::ScanOutcome::OpenFailed;
        return report;
    }
    platform::ScanObserver quiet;
    platform::ScanObserver& show = observer ? *observer : quiet;
    show.setRange(ProgressBar::Main, 0, 500);
    show.setRange(ProgressBar::Second, 0, 12);
    show.status(platform::ScanText::ScanningFile);
    show.showExtra();
    show.step(ProgressBar::Second);

    ScanCollector collector(index);
    report.pass = ScanPstFile(file, index.layout(), collector, stop, observer, options);
    show.step(ProgressBar::Second);
    show.step(ProgressBar::Second);
    show.status(platform::ScanText::BuildingTree);

    if (!stop.stopRequested())
        collector.BuildScanNodeTree(observer);
    show.step(ProgressBar::Second);
    if (!stop.stopRequested())
        index.setCryptMethod(GuessCryptMethod(index, file));
    show.step(ProgressBar::Main);
    show.step(ProgressBar::Main);
    show.setPosition(ProgressBar::Main, 500);
    file.close();

    report.pages = collector.pages();
    report.entries = collector.entriesKept();
    if (stop.stopRequested()) {
        index.reset();
        report.outcome = platform::ScanOutcome::Stopped;
    } else {
        report.outcome = index.empty() ? platform::ScanOutcome::Empty : platform::ScanOutcome::Ok;
    }
    show.step(ProgressBar::Second);
    return report;
}

}  // namespace velmarq::pst
