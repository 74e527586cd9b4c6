// Runs one recovery the way the window does (format detection, the chosen scan, the tree load)
// and prints what it listed as JSON lines: with --items one object per listed item, then one
// object with the totals, the time taken and the peak memory.
//
//   velmarq-probe FILE [--advance] [--items]
//
// Exits 0 when the recovery ran, whatever it found; 1 when the file cannot be opened or is not a
// PST; 2 on a usage error.
#include <sys/resource.h>

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "bench/bench_support.h"
#include "bench/probe/json_line.h"
#include "bench/probe/observing_decoding.h"
#include "bench/probe/probe_sink.h"
#include "engine/item_handle.h"
#include "engine/recovery_engine.h"
#include "pst/detect/format_detection.h"
#include "pst/scan/normal_scan.h"
#include "pst/scan/tree_walk.h"

namespace {

using namespace velmarq;

struct Options {
    std::string file;
    bool advance = false;
    bool items = false;
};

bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--advance")
            options.advance = true;
        else if (arg == "--items")
            options.items = true;
        else if (!arg.starts_with("--") && options.file.empty())
            options.file = arg;
        else
            return false;
    }
    return !options.file.empty();
}

const char* layoutName(const pst::Layout& layout) {
    return layout.isAnsi() ? "ansi" : layout.isUnicode4k() ? "unicode4k" : "unicode";
}

// The kinds the totals count, by the names the output gives them.
constexpr struct {
    std::uint32_t kind;
    const char* name;
} kKindNames[] = {
    {pst::ITEM_KIND_MAIL, "mail"},
    {pst::ITEM_KIND_APPOINTMENT, "appointment"},
    {pst::ITEM_KIND_CONTACT, "contact"},
    {pst::ITEM_KIND_JOURNAL, "journal"},
    {pst::ITEM_KIND_STICKY_NOTE, "sticky_note"},
    {pst::ITEM_KIND_TASK, "task"},
    {pst::ITEM_KIND_OTHER, "other"},
    {pst::ITEM_KIND_DIST_LIST, "dist_list"},
};

void printLine(const bench::JsonObject& object) {
    const std::string line = object.str() + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
}

bench::JsonObject itemLine(const engine::ItemDoneRecord& item, const std::string& folder,
                           const bench::DecodedFacts* facts, std::uint64_t attachments) {
    bench::JsonObject line;
    line.add("folder", folder)
        .add("kind", std::uint64_t{item.kind})
        .add("class", facts ? facts->messageClass : "")
        .add("subject", item.subject.value_or(""))
        .add("attachments", attachments)
        .add("body_sha256", facts ? facts->bodySha256 : "");
    return line;
}

int fail(const char* what, const std::string& file) {
    std::fprintf(stderr, "velmarq-probe: %s: %s\n", file.c_str(), what);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr, "usage: velmarq-probe FILE [--advance] [--items]\n");
        return 2;
    }
    const auto start = bench::Clock::now();
    const platform::StopToken stop;
    const pst::DetectResult detected = pst::DetectPstFormat(options.file, stop, nullptr);
    if (detected.outcome == platform::ScanOutcome::OpenFailed)
        return fail("cannot be opened", options.file);
    const pst::Layout* layout = detected.outcome == platform::ScanOutcome::Ok
                                    ? pst::Layout::forKind(detected.kind, detected.unicode4kPages)
                                    : nullptr;
    if (!layout)
        return fail("not a PST file", options.file);

    std::unique_ptr<pst::PstScanIndex> scanIndex;
    std::unique_ptr<pst::PstTreeIndex> treeIndex;
    platform::ScanOutcome scanned;
    if (options.advance) {
        treeIndex = std::make_unique<pst::PstTreeIndex>(*layout);
        scanned = pst::BuildTreeIndex(options.file, *treeIndex, stop, nullptr).outcome;
    } else {
        scanIndex = std::make_unique<pst::PstScanIndex>(*layout);
        scanned = pst::BuildScanIndex(options.file, *scanIndex, stop, nullptr).outcome;
    }
    if (scanned == platform::ScanOutcome::OpenFailed)
        return fail("cannot be opened", options.file);
    if (scanned == platform::ScanOutcome::NotPst)
        return fail("not a PST file", options.file);
    const pst::PstIndex& index =
        options.advance ? static_cast<const pst::PstIndex&>(*treeIndex) : *scanIndex;

    bench::ObservingDecoding* observing = nullptr;  // set while the load runs
    std::uint64_t attachments = 0;
    const bench::ProbeSink::ItemObserver onItem = [&](const engine::ItemDoneRecord& item,
                                                      const std::string& folder) {
        const pst::NodeRecord* node = engine::ResolveItemHandle(index, item.item);
        const bench::DecodedFacts* facts =
            observing && node ? observing->find(node->nid, node->dataBlock) : nullptr;
        const std::uint64_t count = facts ? facts->attachments : item.attachmentCount;
        attachments += count;
        if (options.items)
            printLine(itemLine(item, folder, facts, count));
    };
    bench::ProbeSink sink(onItem);
    engine::JobControl control;
    if (scanned == platform::ScanOutcome::Ok) {
        const engine::TreeLoadJob job{options.file, nullptr};
        const engine::NodeDecodingWrapper observe = [&](engine::NodeDecoding& real) {
            auto wrapper = std::make_unique<bench::ObservingDecoding>(real);
            observing = wrapper.get();
            return std::unique_ptr<engine::NodeDecoding>(std::move(wrapper));
        };
        const engine::TreeLoadOutcome loaded =
            options.advance ? engine::CAdvanceRecoveryEngine().LoadRecoveredTree(
                                  sink, *treeIndex, job, control, observe)
                            : engine::CRecoveryEngine().LoadRecoveredTree(sink, *scanIndex, job,
                                                                          control, observe);
        observing = nullptr;
        if (loaded == engine::TreeLoadOutcome::SourceUnreadable)
            return fail("cannot be opened", options.file);
    } else {
        // The scan refused the file (e.g. the "Advance Scan" on a file whose block tree root is
        // gone): the recovery ran and found nothing to load.
        std::fprintf(stderr, "velmarq-probe: %s: the scan found nothing to load (outcome %d)\n",
                     options.file.c_str(), static_cast<int>(scanned));
    }

    bench::JsonObject items;
    for (const auto& [kind, name] : kKindNames) {
        const auto found = sink.itemsByKind().find(kind);
        items.add(name, found == sink.itemsByKind().end() ? std::uint64_t{0} : found->second);
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    bench::JsonObject totals;
    totals.add("layout", layoutName(*layout))
        .add("scan", options.advance ? "advance" : "normal")
        .add("folders", sink.folders())
        .add("items", items)
        .add("attachments", attachments)
        .add("failed", control.counters.failed.load())
        .add("seconds", bench::seconds(start))
        .add("peak_rss_kib", static_cast<std::uint64_t>(usage.ru_maxrss));
    printLine(totals);
    return 0;
}
