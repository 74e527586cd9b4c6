// Runs one recovery the way the window does (format detection, the chosen scan, the tree load)
// and prints what it listed as JSON lines: with --items one object per listed item, then one
// object with the totals, the time taken (whole and per phase) and the peak memory. With --save pst
// DEST it then saves the recovered mailbox as a new PST in DEST, under the window's default name,
// keeps the file and adds the save's outcome, path and counts to the totals. With --save
// msg|eml|rtf|html|pdf DEST it saves every recovered mail as a file of that format in a dated
// folder made in DEST.
//
//   velmarq-probe FILE [--advance] [--items] [--save pst|msg|eml|rtf|html|pdf DEST [--ansi-output]]
//
// Exits 0 when the recovery ran, whatever it found, and the save (when asked for) completed, every
// item written, or found nothing to save; 1 when the file cannot be opened or is not a PST, a read
// of it failed (scan, load or save), or the save failed, was stopped or completed with items not
// written; 2 on a usage error.
#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "bench/bench_support.h"
#include "bench/probe/json_line.h"
#include "bench/probe/observing_decoding.h"
#include "bench/probe/probe_sink.h"
#include "bench/probe/recovery_run.h"
#include "engine/core/item_handle.h"
#include "platform/pdf/pdf_document.h"

namespace {

using namespace velmarq;

struct Options {
    std::string file;
    bool advance = false;
    bool items = false;
    std::string saveFormat;  // --save FORMAT DEST
    std::optional<std::filesystem::path> saveFolder;
    bool ansiOutput = false;
};

bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--advance") {
            options.advance = true;
        } else if (arg == "--items") {
            options.items = true;
        } else if (arg == "--ansi-output") {
            options.ansiOutput = true;
        } else if (arg == "--save") {
            if (i + 2 >= argc || options.saveFolder)
                return false;
            options.saveFormat = argv[i + 1];
            if (options.saveFormat != "pst" && !bench::FileSaveJob("", options.saveFormat, "."))
                return false;
            options.saveFolder = argv[i + 2];
            i += 2;
        } else if (!arg.starts_with("--") && options.file.empty()) {
            options.file = arg;
        } else {
            return false;
        }
    }
    return !options.file.empty() && (options.saveFormat == "pst" || !options.ansiOutput);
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

// The save's part of the totals line; null result: the scan left nothing to save.
bench::JsonObject saveLine(const std::string& format, const engine::SaveJobResult* result) {
    const bool files = format != "pst";
    bench::JsonObject line;
    line.add("format", format)
        .add("outcome", result ? bench::SaveOutcomeName(result->outcome) : "nothing_to_save")
        .add("reason", result ? result->reason : "")
        .add("path", !result ? std::string()
                     : files ? result->repairedFolder.string()
                             : result->pstPath.string())
        .add("written", result ? result->counts.written() : 0)
        .add("written_in_part", result ? result->counts.writtenInPart : 0)
        .add("not_written", result ? result->counts.notWritten : 0)
        .add("text_replaced", result ? result->counts.textReplaced : 0)
        .add("not_read", result ? result->counts.notRead : 0);
    if (files)
        line.add("files", result ? result->counts.filesWritten : 0)
            .add("not_mail", result ? result->counts.notMail : 0);
    return line;
}

bool saveSucceeded(const engine::SaveJobResult* result) {
    return !result || result->outcome == engine::SaveOutcome::Completed ||
           result->outcome == engine::SaveOutcome::NothingToSave;
}

}  // namespace

int main(int argc, char** argv) {
    // What the PDF libraries keep for the process goes last, so that a leak checker sees only
    // what a save lost.
    const platform::PdfLibraryCachesAtExit pdfCaches;
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: velmarq-probe FILE [--advance] [--items] "
                     "[--save pst|msg|eml|rtf|html|pdf DEST [--ansi-output]]\n");
        return 2;
    }
    const auto start = bench::Clock::now();
    const bench::DetectedSource detected = bench::DetectSource(options.file);
    const double detectionSeconds = bench::seconds(start);
    if (detected.outcome == platform::ScanOutcome::OpenFailed)
        return fail("cannot be opened", options.file);
    if (!detected.layout)
        return fail("not a PST file", options.file);

    bench::ScannedSource source(options.file, *detected.layout, options.advance);
    const platform::ScanOutcome scanned = source.scan();
    const double scanSeconds = bench::seconds(start) - detectionSeconds;
    double loadSeconds = 0;
    if (scanned == platform::ScanOutcome::OpenFailed)
        return fail("cannot be opened", options.file);
    if (scanned == platform::ScanOutcome::NotPst)
        return fail("not a PST file", options.file);
    if (scanned == platform::ScanOutcome::ReadFailed)
        return fail(("the source file could not be read: " + source.readFailure()).c_str(),
                    options.file);

    bench::ObservingDecoding* observing = nullptr;  // set while the load runs
    std::uint64_t attachments = 0;
    const bench::ProbeSink::ItemObserver onItem = [&](const engine::ItemDoneRecord& item,
                                                      const std::string& folder) {
        const pst::NodeRecord* node = engine::ResolveItemHandle(source.index(), item.item);
        const bench::DecodedFacts* facts =
            observing && node ? observing->find(node->nid, node->dataBlock) : nullptr;
        const std::uint64_t count = facts ? facts->attachments : item.attachmentCount;
        attachments += count;
        if (options.items)
            printLine(itemLine(item, folder, facts, count));
    };
    bench::ProbeSink sink(onItem);
    engine::JobControl control;
    std::optional<engine::SaveJobResult> saved;
    if (source.loadable()) {
        const engine::NodeDecodingWrapper observe = [&](engine::NodeDecoding& real) {
            auto wrapper = std::make_unique<bench::ObservingDecoding>(real);
            observing = wrapper.get();
            return std::unique_ptr<engine::NodeDecoding>(std::move(wrapper));
        };
        const auto loadStart = bench::Clock::now();
        const engine::TreeLoadOutcome loaded = source.load(sink, control, observe);
        loadSeconds = bench::seconds(loadStart);
        observing = nullptr;
        if (loaded == engine::TreeLoadOutcome::SourceUnreadable)
            return fail("cannot be opened", options.file);
        if (loaded == engine::TreeLoadOutcome::ReadFailed)
            return fail(("the source file could not be read: " + control.sourceReadFailure).c_str(),
                        options.file);
        if (options.saveFolder) {
            bench::ProbeSink saveSink(nullptr);
            engine::JobControl saveControl;
            const engine::SaveJob job =
                options.saveFormat == "pst"
                    ? bench::PstSaveJob(options.file,
                                        bench::RepairedPstPath(options.file, *options.saveFolder),
                                        !options.ansiOutput)
                    : *bench::FileSaveJob(options.file, options.saveFormat, *options.saveFolder);
            saved = source.save(saveSink, job, saveControl);
        }
    } else {
        // The scan refused the file (e.g. the "Advance Scan" on a file whose block tree root is
        // gone): the recovery ran and found nothing to load, or to save.
        std::fprintf(stderr, "velmarq-probe: %s: the scan found nothing to load (%s)\n",
                     options.file.c_str(), bench::ScanOutcomeName(scanned));
    }

    bench::JsonObject items;
    for (const auto& [kind, name] : kKindNames) {
        const auto found = sink.itemsByKind().find(kind);
        items.add(name, found == sink.itemsByKind().end() ? std::uint64_t{0} : found->second);
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    bench::JsonObject totals;
    totals.add("layout", bench::LayoutName(*detected.layout))
        .add("scan", options.advance ? "advance" : "normal")
        .add("folders", sink.folders())
        .add("items", items)
        .add("attachments", attachments)
        .add("failed", control.counters.failed.load())
        // Listed mail without Outlook's own items, as the window counts it.
        .add("mail_counted", control.counters.mails.load());
    if (options.saveFolder)
        totals.add("save", saveLine(options.saveFormat, saved ? &*saved : nullptr));
    bench::JsonObject phases;
    phases.add("detection", detectionSeconds).add("scan", scanSeconds).add("load", loadSeconds);
    totals.add("phase_seconds", phases)
        .add("seconds", bench::seconds(start))
        .add("peak_rss_kib", static_cast<std::uint64_t>(usage.ru_maxrss));
    printLine(totals);
    if (saved && saved->outcome == engine::SaveOutcome::Failed)
        std::fprintf(stderr, "velmarq-probe: %s: the save failed: %s\n", options.file.c_str(),
                     saved->reason.c_str());
    // Each loss is said only when there is one: a save whose only loss is replaced text left
    // no item out.
    if (saved && saved->counts.notWritten > 0)
        std::fprintf(stderr, "velmarq-probe: %s: the save left %llu items not written\n",
                     options.file.c_str(),
                     static_cast<unsigned long long>(saved->counts.notWritten));
    if (saved && saved->counts.writtenInPart > 0)
        std::fprintf(stderr, "velmarq-probe: %s: the save wrote %llu items in part\n",
                     options.file.c_str(),
                     static_cast<unsigned long long>(saved->counts.writtenInPart));
    if (saved && saved->counts.textReplaced > 0)
        std::fprintf(stderr,
                     "velmarq-probe: %s: text outside the file's code page replaced in %llu items "
                     "or folders\n",
                     options.file.c_str(),
                     static_cast<unsigned long long>(saved->counts.textReplaced));
    return saveSucceeded(saved ? &*saved : nullptr) ? 0 : 1;
}
