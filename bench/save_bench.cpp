// Measures a whole recovery that ends in a new PST: format detection, the scan, the tree load and
// the save, each timed against the size of the source, with the peak memory after each. With
// --readpst the whole run is alternated three times with two peers run as children on the same
// file, `readpst -q -S -j 0` and `cp` of the file followed by `sync -f`, and the medians of the
// times and of the ratios are printed.
// --workers=N sets the save's decoding threads (0, the default: one per core; 1: none).
//
//   velmarq_bench_save FILE OUTDIR [--advance] [--ansi] [--readpst] [--workers=N]
//
// The file is read once sequentially first, which warms the page cache. The new PST (ANSI layout
// with --ansi) and the peers' output go into a private folder made inside OUTDIR and removed at
// the end. Every run starts once the disk is done with the output removed before it.
// Exits 0 when the save completed, 1 when the run failed, 2 on a usage error.
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bench/bench_support.h"
#include "bench/disk_idle.h"
#include "bench/peer_runs.h"
#include "bench/probe/probe_sink.h"
#include "bench/probe/recovery_run.h"
#include "bench/probe/timed_recovery.h"

namespace {

using namespace velmarq;
namespace fs = std::filesystem;
using bench::Clock;

constexpr char kProgram[] = "velmarq_bench_save";
constexpr int kRounds = 3;
using bench::ChildRun;
using bench::mbOf;
using bench::median;
using bench::PeerHelper;
using bench::PrintPhase;

struct Options {
    std::string file;
    fs::path outDir;
    bool advance = false;
    bool ansi = false;
    bool readpst = false;
    unsigned workers = 0;  // 0: one per core
};

bool parse(int argc, char** argv, Options& options) {
    return bench::parseFileAndFolder(
        argc, argv, options.file, options.outDir, [&](std::string_view arg, int&) {
            bool* const flag = arg == "--advance"   ? &options.advance
                               : arg == "--ansi"    ? &options.ansi
                               : arg == "--readpst" ? &options.readpst
                                                    : nullptr;
            if (flag)
                *flag = true;
            if (!flag && arg.starts_with("--workers=")) {
                const auto digits = arg.substr(10);
                const auto [end, error] =
                    std::from_chars(digits.data(), digits.data() + digits.size(), options.workers);
                return error == std::errc{} && end == digits.data() + digits.size();
            }
            return flag != nullptr;
        });
}

// The peers the save is measured against, each run as a child with its output thrown away; the
// values are their places in the helper's list.
enum class Peer : std::size_t { Readpst = 0, Copy = 1 };

// readpst at its fastest setting: -j 0 exports in one process (without -j it forks a process
// per folder, several times slower); cp copies the file, the least any save can take.
std::vector<std::string> peerCommand(Peer peer, const std::string& file, const fs::path& target) {
    if (peer == Peer::Readpst)
        return {"readpst", "-q", "-S", "-j", "0", "-o", target.string(), file};
    return {"cp", "--reflink=never", file, (target / "copy.pst").string()};
}

std::string countsText(const engine::SaveCounts& counts, std::uint64_t outputBytes) {
    char text[256];
    std::snprintf(text, sizeof text,
                  "written %llu (embedded %llu, in part %llu), not written %llu, not decoded "
                  "%llu; output %.1f MB",
                  static_cast<unsigned long long>(counts.written()),
                  static_cast<unsigned long long>(counts.embeddedWritten),
                  static_cast<unsigned long long>(counts.writtenInPart),
                  static_cast<unsigned long long>(counts.notWritten),
                  static_cast<unsigned long long>(counts.nodesNotDecoded), mbOf(outputBytes));
    return text;
}

// One whole run: detection, scan, tree load and save, each phase printed.
struct OwnRun {
    bool ran = false;
    double wholeSeconds = 0;
    double saveSeconds = 0;
    engine::SaveOutcome outcome = engine::SaveOutcome::Failed;
};

OwnRun runOwn(const Options& options, const fs::path& workPath, double sourceMb,
              std::string& failure) {
    OwnRun own;
    const auto runStart = Clock::now();
    const auto source = bench::DetectScanAndLoad(options.file, options.advance, sourceMb, failure);
    if (!source)
        return own;
    bench::ProbeSink saveSink(nullptr);
    engine::JobControl saveControl;
    const auto phaseStart = Clock::now();
    engine::SaveJob saveJob = bench::PstSaveJob(
        options.file, bench::RepairedPstPath(options.file, workPath), !options.ansi);
    saveJob.decodeWorkers = options.workers;
    const engine::SaveJobResult saved = source->save(saveSink, saveJob, saveControl);
    own.saveSeconds = bench::seconds(phaseStart);
    own.wholeSeconds = bench::seconds(runStart);
    own.outcome = saved.outcome;
    own.ran = true;
    std::error_code error;
    const std::uint64_t outputBytes =
        saved.pstPath.empty() ? 0 : fs::file_size(saved.pstPath, error);
    PrintPhase("save", own.saveSeconds, sourceMb,
               countsText(saved.counts, error ? 0 : outputBytes));
    PrintPhase("whole run", own.wholeSeconds, sourceMb, bench::SaveOutcomeName(saved.outcome));
    if (saved.outcome != engine::SaveOutcome::Completed)
        std::printf("the save ended %s: %s\n", bench::SaveOutcomeName(saved.outcome),
                    saved.reason.c_str());
    if (!saved.pstPath.empty())
        fs::remove(saved.pstPath, error);
    return own;
}

void printPeer(const char* name, const ChildRun& child, double sourceMb) {
    std::printf("%-12s %9.2f %9.0f %8s %8ld   exit %d\n", name, child.seconds,
                sourceMb / child.seconds, "", child.peakRssMb, child.exitCode);
    std::printf("%-12s %9.2f %9.0f %8s %8s   its output flushed to disk\n", "  + flush",
                child.seconds + child.flushSeconds, sourceMb / (child.seconds + child.flushSeconds),
                "", "");
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: velmarq_bench_save FILE OUTDIR [--advance] [--ansi] [--readpst] "
                     "[--workers=N]\n");
        return 2;
    }
    const bench::SourceAndWork run =
        bench::openSourceAndWork(options.file, options.outDir, "velmarq-bench-save");
    if (!run.problem.empty())
        return bench::failRun(kProgram, run.problem);
    const std::uint64_t sourceBytes = run.sourceBytes;
    const fs::path& workPath = run.work->path();
    std::error_code error;
    const fs::path peerTarget = workPath / "peer";
    std::optional<PeerHelper> peers;
    if (options.readpst) {
        if (!fs::create_directory(peerTarget, error))
            return bench::failRun(kProgram, peerTarget.string() + ": cannot be made");
        peers.emplace(std::vector{peerCommand(Peer::Readpst, options.file, peerTarget),
                                  peerCommand(Peer::Copy, options.file, peerTarget)},
                      peerTarget);
    }
    const double sourceMb = mbOf(sourceBytes);

    bench::PrintSourceLines(options.file, sourceBytes, options.advance,
                            options.ansi ? "ANSI output" : "Unicode output");
    if (options.readpst)
        std::printf(
            "peers: `readpst -q -S -j 0` (its fastest setting: one process) and `cp` of the "
            "file, alternated with the whole run %d times\n",
            kRounds);
    bench::PrintPhaseHeader();

    // Ratios are the medians of the rounds: the whole run, then each peer, alternated.
    const int rounds = options.readpst ? kRounds : 1;
    std::vector<double> toReadpst, toReadpstFlushed, toCopy, toCopyFlushed, saveMbs, copyMbs;
    std::vector<double> ownTimes, readpstTimes, copyFlushedTimes;
    long peerPeakMb = 0;
    bool completed = true;
    for (int round = 0; round < rounds; ++round) {
        if (rounds > 1)
            std::printf("-- round %d\n", round + 1);
        // No run inherits another's (or an earlier program's) pending writes, or the disk's work
        // on the output removed before it.
        bench::WaitForQuietDisk(workPath);
        std::string failure;
        const OwnRun own = runOwn(options, workPath, sourceMb, failure);
        if (!own.ran)
            return bench::failRun(kProgram, failure);
        completed &= own.outcome == engine::SaveOutcome::Completed;
        saveMbs.push_back(sourceMb / own.saveSeconds);
        ownTimes.push_back(own.wholeSeconds);
        if (!peers)
            continue;
        for (const Peer peer : {Peer::Readpst, Peer::Copy}) {
            fs::remove_all(peerTarget, error);
            fs::create_directory(peerTarget, error);
            bench::WaitForQuietDisk(workPath);
            const ChildRun child = peers->run(static_cast<std::size_t>(peer));
            if (!child.ran)
                return bench::failRun(kProgram, peer == Peer::Readpst ? "readpst could not be run"
                                                                      : "cp could not be run");
            const bool readpst = peer == Peer::Readpst;
            printPeer(readpst ? "readpst" : "cp", child, sourceMb);
            (readpst ? toReadpst : toCopy).push_back(own.wholeSeconds / child.seconds);
            (readpst ? toReadpstFlushed : toCopyFlushed)
                .push_back(own.wholeSeconds / (child.seconds + child.flushSeconds));
            if (readpst) {
                peerPeakMb = std::max(peerPeakMb, child.peakRssMb);
                readpstTimes.push_back(child.seconds);
            } else {
                copyMbs.push_back(sourceMb / (child.seconds + child.flushSeconds));
                copyFlushedTimes.push_back(child.seconds + child.flushSeconds);
            }
        }
        fs::remove_all(peerTarget, error);
        fs::create_directory(peerTarget, error);
    }
    if (peers) {
        std::printf("\nmedians of %d alternated rounds (the whole run's time over the peer's):\n",
                    rounds);
        std::printf("  whole run %.2f s, readpst -q -S -j 0 %.2f s, cp + sync -f %.2f s\n",
                    median(ownTimes), median(readpstTimes), median(copyFlushedTimes));
        std::printf("  velmarq / (cp + sync -f):  %.2fx   (goal: at most 1.3x, aim 1.2x)\n",
                    median(toCopyFlushed));
        std::printf("  velmarq / cp:              %.2fx\n", median(toCopy));
        std::printf(
            "  readpst / velmarq:         %.2fx   (velmarq's speed over readpst's; goal: at "
            "least 1.5x)\n",
            1 / median(toReadpst));
        std::printf(
            "  velmarq / readpst:         %.2fx (%.2fx against it with its output flushed)\n",
            median(toReadpst), median(toReadpstFlushed));
        std::printf("  save phase %.0f MB/s of source, cp %.0f MB/s with its flush\n",
                    median(saveMbs), median(copyMbs));
        std::printf("  peak memory: velmarq %ld MB, readpst %ld MB\n", bench::peakRssMb(),
                    peerPeakMb);
    }
    return completed ? 0 : 1;
}
