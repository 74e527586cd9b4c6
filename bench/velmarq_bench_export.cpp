// Measures the saves of every recovered mail as files: the file is detected, scanned and its tree
// loaded once, then the save runs for each format asked for, in the order given, each into a
// fresh folder of its own. One row a format: the files written, the time, files and megabytes
// (the sizes of the files found in the dated folder) a second, the peak memory during that save
// and how much more memory the process held after it than before, and the outcome. With
// --baseline, the files a second of an earlier run (e.g. msg=120,eml=95) are given per format, and
// each row adds its files a second as a multiple of that figure. With --readpst the saves are
// alternated three times with peers run as children on the same file: after the EML save
// `readpst -q -e -j 0` (EML files), after the MSG save `readpst -q -m -j 0` (MSG files, and EML
// files beside them), and `cp` of the file once a round; the medians of the ratios are printed,
// per file written and per MB of source.
//
//   velmarq_bench_export FILE OUTDIR [--advance] [--formats msg,eml,rtf,html,pdf] [--keep]
//                        [--baseline FORMAT=FILES_PER_S,...] [--readpst]
//
// The peak of each save is its own: the kernel's high-water mark is lowered to the memory held
// before each save starts (when it cannot be, the peak is the process's so far, and the note
// under the table says so). The saves write through the page cache; "flush s" is the time the
// written files then took to reach the disk. Each format's output is removed once measured,
// unless --keep is given; every run starts once the disk is done with what was removed before it.
// Exits 0 when every save completed, 1 when one did not or the run failed, 2 on a usage error.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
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

constexpr char kProgram[] = "velmarq_bench_export";
constexpr int kRounds = 3;

struct Options {
    std::string file;
    fs::path outDir;
    bool advance = false;
    bool keep = false;
    bool readpst = false;
    std::vector<std::string> formats{"msg", "eml", "rtf", "html", "pdf"};
    std::map<std::string, double> baseline;  // files a second of an earlier run, by format
};

// Calls take(item) for each item of "a,b,c"; false when the list is empty or take refuses one.
template <class Take>
bool eachOfList(std::string_view list, Take&& take) {
    if (list.empty())
        return false;
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        if (!take(list.substr(0, comma)))
            return false;
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    }
    return true;
}

// "a,b,c" as its names; false when a name is not a format of the save as files.
bool parseFormats(std::string_view list, std::vector<std::string>& formats) {
    formats.clear();
    return eachOfList(list, [&](std::string_view item) {
        const std::string name(item);
        formats.push_back(name);
        return bench::FileSaveJob("", name, ".").has_value();
    });
}

// "msg=120,eml=95": a format's files a second, each above 0.
bool parseBaseline(std::string_view list, std::map<std::string, double>& baseline) {
    return eachOfList(list, [&](std::string_view item) {
        const std::size_t equals = item.find('=');
        if (equals == std::string_view::npos)
            return false;
        const std::string name(item.substr(0, equals));
        const double perSecond = std::atof(std::string(item.substr(equals + 1)).c_str());
        baseline[name] = perSecond;
        return perSecond > 0 && bench::FileSaveJob("", name, ".").has_value();
    });
}

bool parse(int argc, char** argv, Options& options) {
    return bench::parseFileAndFolder(
        argc, argv, options.file, options.outDir, [&](std::string_view arg, int& i) {
            if (arg == "--advance")
                options.advance = true;
            else if (arg == "--keep")
                options.keep = true;
            else if (arg == "--readpst")
                options.readpst = true;
            else if (arg == "--formats")
                return i + 1 < argc && parseFormats(argv[++i], options.formats);
            else if (arg == "--baseline")
                return i + 1 < argc && parseBaseline(argv[++i], options.baseline);
            else
                return false;
            return true;
        });
}

struct WrittenFiles {
    std::uint64_t count = 0;
    std::uint64_t bytes = 0;
    std::uint64_t pdfPages = 0;
};

// The pages of a PDF file as cairo writes them: one "/Type /Page" object each ("/Pages" is the
// tree above them).
std::uint64_t pdfPagesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    constexpr std::string_view kPage = "/Type /Page";
    std::uint64_t pages = 0;
    for (std::size_t at = bytes.find(kPage); at != std::string::npos;
         at = bytes.find(kPage, at + kPage.size()))
        if (at + kPage.size() >= bytes.size() || bytes[at + kPage.size()] != 's')
            ++pages;
    return pages;
}

// The regular files under folder (those ending in extension, when given) and the sum of their
// sizes.
WrittenFiles walk(const fs::path& folder, std::string_view extension = {}) {
    WrittenFiles found;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        std::error_code entryError;
        if (!it->is_regular_file(entryError) ||
            (!extension.empty() && it->path().extension() != extension))
            continue;
        const std::uint64_t size = it->file_size(entryError);
        if (entryError)
            continue;
        ++found.count;
        found.bytes += size;
        if (it->path().extension() == ".pdf")
            found.pdfPages += pdfPagesOf(it->path());
    }
    return found;
}

// Seconds until what was written to folder's file system reached the disk.
double flushSeconds(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    const auto start = Clock::now();
    ::syncfs(fd);
    const double seconds = bench::seconds(start);
    ::close(fd);
    return seconds;
}

double perSecond(double amount, double seconds) {
    return seconds > 0 ? amount / seconds : 0.0;
}

// The peers, by their places in the helper's list; readpst at its fastest setting (-j 0: one
// process; without it readpst forks a process per folder).
enum Peer : std::size_t { kReadpstEml = 0, kReadpstMsg = 1, kCopy = 2 };

std::vector<bench::PeerCommand> peerCommands(const std::string& file, const fs::path& target) {
    return {{"readpst", "-q", "-e", "-j", "0", "-o", target.string(), file},
            {"readpst", "-q", "-m", "-j", "0", "-o", target.string(), file},
            {"cp", "--reflink=never", file, (target / "copy.pst").string()}};
}

// The readpst peer of a format, with the extension of the files it is compared by; none for the
// formats readpst does not write.
std::optional<std::pair<Peer, std::string_view>> readpstPeerOf(const std::string& format) {
    if (format == "eml")
        return std::pair{kReadpstEml, std::string_view(".eml")};
    if (format == "msg")
        return std::pair{kReadpstMsg, std::string_view(".msg")};
    return std::nullopt;
}

// One save's figures and its readpst peer's, for the medians.
struct Ratios {
    std::vector<double> perFile, perFileWhole, perMb, perMbWhole;
    std::vector<double> saveSeconds;  // each round's, for the ratio to that round's copy
};

// Runs the peer into an emptied target and counts its files of the extension.
std::optional<std::pair<bench::ChildRun, WrittenFiles>> runPeer(bench::PeerHelper& peers, Peer peer,
                                                                const fs::path& target,
                                                                std::string_view extension) {
    std::error_code error;
    fs::remove_all(target, error);
    fs::create_directory(target, error);
    bench::WaitForQuietDisk(target);
    const bench::ChildRun child = peers.run(peer);
    if (!child.ran)
        return std::nullopt;
    const WrittenFiles files = extension.empty() ? WrittenFiles{} : walk(target, extension);
    fs::remove_all(target, error);
    fs::create_directory(target, error);
    return std::pair{child, files};
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: velmarq_bench_export FILE OUTDIR [--advance] "
                     "[--formats msg,eml,rtf,html,pdf] [--keep] "
                     "[--baseline FORMAT=FILES_PER_S,...] [--readpst]\n");
        return 2;
    }
    const bench::SourceAndWork run = bench::openSourceAndWork(options.file, options.outDir,
                                                              "velmarq-bench-export", options.keep);
    if (!run.problem.empty())
        return bench::failRun(kProgram, run.problem);
    const std::uint64_t sourceBytes = run.sourceBytes;
    const fs::path& workPath = run.work->path();
    std::error_code error;
    const double sourceMb = bench::mbOf(sourceBytes);
    const fs::path peerTarget = workPath / "peer";
    std::optional<bench::PeerHelper> peers;
    if (options.readpst) {
        if (!fs::create_directory(peerTarget, error))
            return bench::failRun(kProgram, peerTarget.string() + ": cannot be made");
        peers.emplace(peerCommands(options.file, peerTarget), peerTarget);
    }

    bench::PrintSourceLines(options.file, sourceBytes, options.advance, "mail saved as files");
    if (options.readpst)
        std::printf(
            "peers: `readpst -q -e -j 0` after the EML save, `readpst -q -m -j 0` after the MSG "
            "save, `cp` of the file once a round; %d rounds\n",
            kRounds);
    bench::PrintPhaseHeader();
    ::sync();
    std::string failure;
    const auto listingStart = Clock::now();
    const auto source = bench::DetectScanAndLoad(options.file, options.advance, sourceMb, failure);
    // The detection, scan and load, which readpst's own time includes: added to each save for
    // the whole run's figures.
    const double listingSeconds = bench::seconds(listingStart);
    if (!source)
        return bench::failRun(kProgram, failure);

    std::printf("\n%-6s %8s %9s %9s %8s %9s %8s %9s %11s %11s   %s\n", "format", "files", "seconds",
                "files/s", "x base", "MB", "MB/s", "flush s", "peak KiB", "growth KiB", "outcome");
    bool peaksOwn = true;
    bool allCompleted = true;
    std::map<std::string, Ratios> ratios;
    std::vector<double> copySeconds, copyFlushedSeconds;
    const int rounds = peers ? kRounds : 1;
    for (int round = 0; round < rounds; ++round) {
        if (rounds > 1)
            std::printf("-- round %d\n", round + 1);
        for (const std::string& format : options.formats) {
            const fs::path folder = workPath / format;
            if (!fs::create_directory(folder, error))
                return bench::failRun(kProgram, folder.string() + ": cannot be made");
            // Each save starts with nothing pending from the one before, and the disk done with
            // the output removed before it.
            bench::WaitForQuietDisk(folder);
            const long rssBefore = bench::currentRssKib();
            peaksOwn = bench::resetPeakRss() && peaksOwn;
            bench::ProbeSink sink(nullptr);
            engine::JobControl control;
            const auto start = Clock::now();
            const engine::SaveJobResult saved =
                source->save(sink, *bench::FileSaveJob(options.file, format, folder), control);
            const double seconds = bench::seconds(start);
            const long peak = peaksOwn ? bench::peakRssSinceResetKib() : bench::peakRssKib();
            const long growth = bench::currentRssKib() - rssBefore;
            const double flush = flushSeconds(folder);
            const WrittenFiles written =
                saved.repairedFolder.empty() ? WrittenFiles{} : walk(saved.repairedFolder);
            const double mb = bench::mbOf(written.bytes);
            const std::uint64_t files = saved.counts.filesWritten;
            const double filesPerSecond = perSecond(static_cast<double>(files), seconds);
            const auto base = options.baseline.find(format);
            char ratio[16] = "-";
            if (base != options.baseline.end())
                std::snprintf(ratio, sizeof ratio, "%.2f", filesPerSecond / base->second);
            std::printf("%-6s %8llu %9.2f %9.0f %8s %9.1f %8.1f %9.2f %11ld %11ld   %s\n",
                        format.c_str(), static_cast<unsigned long long>(files), seconds,
                        filesPerSecond, ratio, mb, perSecond(mb, seconds), flush, peak, growth,
                        bench::SaveOutcomeName(saved.outcome));
            if (written.pdfPages != 0)
                std::printf("       %llu pages, %.0f pages/s\n",
                            static_cast<unsigned long long>(written.pdfPages),
                            perSecond(static_cast<double>(written.pdfPages), seconds));
            if (written.count != files)
                std::printf("       the dated folder holds %llu files\n",
                            static_cast<unsigned long long>(written.count));
            if (saved.outcome != engine::SaveOutcome::Completed) {
                allCompleted = false;
                std::printf("       the save ended %s: %s\n", bench::SaveOutcomeName(saved.outcome),
                            saved.reason.c_str());
            }
            if (!options.keep || round + 1 < rounds)
                fs::remove_all(folder, error);
            const auto readpst = peers ? readpstPeerOf(format) : std::nullopt;
            if (!readpst)
                continue;
            const auto peer = runPeer(*peers, readpst->first, peerTarget, readpst->second);
            if (!peer)
                return bench::failRun(kProgram, "readpst could not be run");
            const auto& [child, peerFiles] = *peer;
            std::printf(
                "%-6s %8llu %9.2f %9.0f %8s %9.1f %8.1f %9.2f %11ld %11s   readpst %s, exit %d\n",
                "", static_cast<unsigned long long>(peerFiles.count), child.seconds,
                perSecond(static_cast<double>(peerFiles.count), child.seconds), "-",
                bench::mbOf(peerFiles.bytes),
                perSecond(bench::mbOf(peerFiles.bytes), child.seconds), child.flushSeconds,
                child.peakRssMb * 1024, "-", readpst->first == kReadpstEml ? "-e" : "-m",
                child.exitCode);
            // Speeds over readpst's: above 1, faster than readpst.
            Ratios& r = ratios[format];
            const double whole = seconds + listingSeconds;
            const double peerPerFile =
                perSecond(static_cast<double>(peerFiles.count), child.seconds);
            if (peerPerFile > 0) {
                r.perFile.push_back(filesPerSecond / peerPerFile);
                r.perFileWhole.push_back(perSecond(static_cast<double>(files), whole) /
                                         peerPerFile);
            }
            r.perMb.push_back(perSecond(child.seconds, seconds));
            r.perMbWhole.push_back(perSecond(child.seconds, whole));
            r.saveSeconds.push_back(seconds);
        }
        if (peers) {
            const auto copy = runPeer(*peers, kCopy, peerTarget, {});
            if (!copy)
                return bench::failRun(kProgram, "cp could not be run");
            std::printf("cp     %8s %9.2f %9s %8s %9.1f %8.1f %9.2f\n", "", copy->first.seconds, "",
                        "", sourceMb, perSecond(sourceMb, copy->first.seconds),
                        copy->first.flushSeconds);
            copySeconds.push_back(copy->first.seconds);
            copyFlushedSeconds.push_back(copy->first.seconds + copy->first.flushSeconds);
        }
    }
    if (peers) {
        std::printf(
            "\nmedians of %d alternated rounds (speed over readpst's: above 1 is faster; "
            "whole: with the detection, scan and load of %.2f s):\n",
            rounds, listingSeconds);
        for (const auto& [format, r] : ratios) {
            std::printf(
                "  %s / readpst %s: per file written %.2fx (whole %.2fx), per MB of source "
                "%.2fx (whole %.2fx)\n",
                format.c_str(), format == "eml" ? "-e" : "-m", bench::median(r.perFile),
                bench::median(r.perFileWhole), bench::median(r.perMb), bench::median(r.perMbWhole));
            std::vector<double> toCopy, toCopyFlushed;
            for (std::size_t i = 0; i < r.saveSeconds.size() && i < copySeconds.size(); ++i) {
                toCopy.push_back(perSecond(r.saveSeconds[i], copySeconds[i]));
                toCopyFlushed.push_back(perSecond(r.saveSeconds[i], copyFlushedSeconds[i]));
            }
            std::printf("  %s save time / cp time: %.2fx (%.2fx against cp with its flush)\n",
                        format.c_str(), bench::median(toCopy), bench::median(toCopyFlushed));
        }
    }
    if (!peaksOwn)
        std::printf("\nthe peak memory could not be reset: each peak is the process's so far\n");
    if (options.keep)
        std::printf("\noutput kept in %s\n", workPath.c_str());
    return allCompleted ? 0 : 1;
}
