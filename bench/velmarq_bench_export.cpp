// Measures the saves of every recovered mail as files: the file is detected, scanned and its tree
// loaded once, then the save runs for each format asked for, in the order given, each into a
// fresh folder of its own. One row a format: the files written, the time, files and megabytes
// (the sizes of the files found in the dated folder) a second, the peak memory during that save
// and how much more memory the process held after it than before, and the outcome. With
// --baseline, the files a second of an earlier run (e.g. msg=120,eml=95) are given per format, and
// each row adds its files a second as a multiple of that figure.
//
//   velmarq_bench_export FILE OUTDIR [--advance] [--formats msg,eml,rtf,html,pdf] [--keep]
//                        [--baseline FORMAT=FILES_PER_S,...]
//
// The peak of each save is its own: the kernel's high-water mark is lowered to the memory held
// before each save starts (when it cannot be, the peak is the process's so far, and the note
// under the table says so). The saves write through the page cache; "flush s" is the time the
// written files then took to reach the disk. Each format's output is removed once measured,
// unless --keep is given. Exits 0 when every save completed, 1 when one did not or the run
// failed, 2 on a usage error.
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
#include "bench/probe/probe_sink.h"
#include "bench/probe/recovery_run.h"
#include "bench/probe/timed_recovery.h"

namespace {

using namespace velmarq;
namespace fs = std::filesystem;
using bench::Clock;

constexpr char kProgram[] = "velmarq_bench_export";

struct Options {
    std::string file;
    fs::path outDir;
    bool advance = false;
    bool keep = false;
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

// The regular files under folder and the sum of their sizes.
WrittenFiles walk(const fs::path& folder) {
    WrittenFiles found;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        std::error_code entryError;
        if (!it->is_regular_file(entryError))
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

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: velmarq_bench_export FILE OUTDIR [--advance] "
                     "[--formats msg,eml,rtf,html,pdf] [--keep] "
                     "[--baseline FORMAT=FILES_PER_S,...]\n");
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

    bench::PrintSourceLines(options.file, sourceBytes, options.advance, "mail saved as files");
    bench::PrintPhaseHeader();
    ::sync();
    std::string failure;
    const auto source = bench::DetectScanAndLoad(options.file, options.advance, sourceMb, failure);
    if (!source)
        return bench::failRun(kProgram, failure);

    std::printf("\n%-6s %8s %9s %9s %8s %9s %8s %9s %11s %11s   %s\n", "format", "files", "seconds",
                "files/s", "x base", "MB", "MB/s", "flush s", "peak KiB", "growth KiB", "outcome");
    bool peaksOwn = true;
    bool allCompleted = true;
    for (const std::string& format : options.formats) {
        const fs::path folder = workPath / format;
        if (!fs::create_directory(folder, error))
            return bench::failRun(kProgram, folder.string() + ": cannot be made");
        // Each save starts with nothing pending from the one before.
        ::sync();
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
                    format.c_str(), static_cast<unsigned long long>(files), seconds, filesPerSecond,
                    ratio, mb, perSecond(mb, seconds), flush, peak, growth,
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
        if (!options.keep)
            fs::remove_all(folder, error);
    }
    if (!peaksOwn)
        std::printf("\nthe peak memory could not be reset: each peak is the process's so far\n");
    if (options.keep)
        std::printf("\noutput kept in %s\n", workPath.c_str());
    return allCompleted ? 0 : 1;
}
