#include "pst/scan/tree_walk.h"

#include <memory>
#include <vector>

#include "platform/source_file.h"
#include "pst/ndb/block_reader.h"
#include "pst/scan/crypt_guess.h"
#include "pst/scan/tree_page_walker.h"

namespace velmarq::pst {

using platform::ProgressBar;
using platform::ScanOutcome;

namespace {

// Takes the roots and the encoding from the header. Both roots must be named.
ScanOutcome ReadPstHeader(platform::SourceFile& file, PstTreeIndex& index, TreeWalkReport& report) {
    const auto header = ReadFileHeader(file, index.layout());
    if (!header)
        return ScanOutcome::NotPst;  // with every byte present, only the magic can fail
    index.ibNbtRoot = header->nbtRootIb;
    index.ibBbtRoot = header->bbtRootIb;
    index.setCryptMethod(header->cryptMethod);
    report.headerCryptMethod = header->cryptMethod;
    return index.ibNbtRoot != 0 && index.ibBbtRoot != 0 ? ScanOutcome::Ok : ScanOutcome::Corrupt;
}

// The block tree first: the node records are linked to its blocks as they are placed. A block tree
// that cannot be walked does not stop the node tree's walk: its nodes are still worth listing.
void WalkPstTrees(TreePageWalker& walker, platform::ScanObserver& show, TreeWalkReport& report) {
    report.blockTreeWalked = walker.WalkBlockTree();
    show.step(ProgressBar::Main);
    show.step(ProgressBar::Second);
    report.orphansAtTopLevel = walker.WalkNodeTree();
}

}  // namespace

TreeWalkReport BuildTreeIndex(const std::string& path, PstTreeIndex& index,
                              const platform::StopToken& stop, platform::ScanObserver* observer) {
    TreeWalkReport report;
    index.reset();
    platform::ScanObserver quiet;
    platform::ScanObserver& show = observer ? *observer : quiet;
    show.setRange(ProgressBar::Main, 0, 500);
    show.setRange(ProgressBar::Second, 0, 3);

    const std::unique_ptr<platform::SourceFile> opened = platform::MakeSourceFile();
    platform::SourceFile& file = *opened;
    if (!file.open(path)) {
        report.outcome = ScanOutcome::OpenFailed;
        return report;
    }
    index.setSourceIdentity(file.identity());
    report.outcome = ReadPstHeader(file, index, report);
    if (file.readFailed()) {
        report.readFailure = file.readFailureText();
        report.outcome = ScanOutcome::ReadFailed;
    }
    if (report.outcome != ScanOutcome::Ok) {
        index.reset();
        return report;
    }
    show.step(ProgressBar::Second);
    show.status(platform::ScanText::ScanningFile);

    TreePageWalker walker(file, index, stop, show);
    WalkPstTrees(walker, show, report);
    index.settleBlocks();
    // One damaged header byte must not leave every block undecoded: guess as the normal scan does.
    if (report.headerCryptMethod > NDB_CRYPT_CYCLIC && !stop.stopRequested()) {
        index.setCryptMethod(GuessCryptMethod(index, file));
        report.cryptMethodGuessed = true;
    }
    report.pagesRead = walker.pagesRead();
    report.readFailure = file.readFailureText();
    file.close();
    // The walk's pages are not known before it ends: its bar stands at its end once it has.
    show.setPosition(ProgressBar::Main, 500);

    if (stop.stopRequested()) {
        index.reset();
        report.outcome = ScanOutcome::Stopped;
    } else if (!report.readFailure.empty()) {
        // Pages that were not read came back as zeros: what the walk made of them is not the file.
        index.reset();
        report.outcome = ScanOutcome::ReadFailed;
    } else if (!report.blockTreeWalked || index.blocks().size() == 0) {
        report.outcome = ScanOutcome::Corrupt;
    } else {
        report.outcome = index.empty() ? ScanOutcome::Empty : ScanOutcome::Ok;
    }
    show.step(ProgressBar::Second);
    return report;
}

}  // namespace velmarq::pst
