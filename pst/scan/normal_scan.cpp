#include "pst/scan/normal_scan.h"

#include <memory>

#include "platform/source_file.h"

#include "pst/scan/crypt_guess.h"
#include "pst/scan/live_leaf_pages.h"
#include "pst/scan/scan_node_tree.h"

namespace velmarq::pst {

using platform::ProgressBar;

namespace {

constexpr int kMainRange = 500;
constexpr int kSecondRange = 12;
// The pass reads the whole file, most of a scan's work: the second bar follows its bytes from its
// first step to this position; the steps after the pass and the tree take it to its end.
constexpr int kSecondAfterPass = 8;

// Passes the pass's reports on and moves the second bar with the pass's position.
class PassProgress final : public platform::ScanObserver {
  public:
    explicit PassProgress(platform::ScanObserver& show) : show_(show) {}

    void setPosition(ProgressBar bar, int position) override {
        show_.setPosition(bar, position);
        if (bar == ProgressBar::Main)
            show_.setPosition(ProgressBar::Second,
                              1 + (kSecondAfterPass - 1) * position / kMainRange);
    }
    void setRange(ProgressBar bar, int low, int high) override { show_.setRange(bar, low, high); }
    void step(ProgressBar bar) override { show_.step(bar); }
    void status(platform::ScanText text) override { show_.status(text); }
    void showExtra() override { show_.showExtra(); }

  private:
    platform::ScanObserver& show_;
};

}  // namespace

NormalScanReport BuildScanIndex(const std::string& path, PstScanIndex& index,
                                const platform::StopToken& stop, platform::ScanObserver* observer,
                                const ScanPassOptions& options) {
    NormalScanReport report;
    index.reset();
    const std::unique_ptr<platform::SourceFile> opened = platform::MakeSourceFile();
    platform::SourceFile& file = *opened;
    if (!file.open(path)) {
        report.outcome = platform::ScanOutcome::OpenFailed;
        return report;
    }
    index.setSourceIdentity(file.identity());
    platform::ScanObserver quiet;
    platform::ScanObserver& show = observer ? *observer : quiet;
    show.setRange(ProgressBar::Main, 0, kMainRange);
    show.setRange(ProgressBar::Second, 0, kSecondRange);
    show.status(platform::ScanText::ScanningFile);
    show.showExtra();
    show.step(ProgressBar::Second);

    // Read before the pass: a few pages, and the collector ranks entries by them as they come.
    ScanCollector collector(index, NodeTreeLeafPages(file, index.layout()));
    PassProgress passProgress(show);
    report.pass = ScanPstFile(file, index.layout(), collector, stop,
                              observer ? &passProgress : nullptr, options);
    index.settleBlocks();
    show.step(ProgressBar::Second);
    show.step(ProgressBar::Second);
    show.status(platform::ScanText::BuildingTree);

    if (!stop.stopRequested()) {
        collector.AddCopiesTheBlockTreeNames(file);
        collector.BuildScanNodeTree(observer);
    }
    show.step(ProgressBar::Second);
    if (!stop.stopRequested())
        index.setCryptMethod(GuessCryptMethod(index, file));
    show.step(ProgressBar::Main);
    show.step(ProgressBar::Main);
    show.setPosition(ProgressBar::Main, kMainRange);
    report.readFailure = file.readFailureText();
    file.close();

    report.pages = collector.pages();
    report.entries = collector.entriesKept();
    if (stop.stopRequested()) {
        index.reset();
        report.outcome = platform::ScanOutcome::Stopped;
    } else if (!report.readFailure.empty()) {
        // What was not read came back as zeros: an index built over them is not the file's.
        index.reset();
        report.outcome = platform::ScanOutcome::ReadFailed;
    } else {
        report.outcome = index.empty() ? platform::ScanOutcome::Empty : platform::ScanOutcome::Ok;
    }
    show.step(ProgressBar::Second);
    return report;
}

}  // namespace velmarq::pst
