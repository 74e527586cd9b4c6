// Measures a whole recovery that ends in a new PST: format detection, the scan, the tree load and
// the save, each timed against the size of the source, with the peak memory after each. With
// --readpst it then runs `readpst -S` on the same file as a child and compares.
//
//   velmarq_bench_save FILE OUTDIR [--advance] [--ansi] [--readpst]
//
// The file is read once sequentially first, which warms the page cache. The new PST (ANSI layout
// with --ansi) and readpst's output go into a private folder made inside OUTDIR and removed at
// the end. Exits 0 when the save completed, 1 when the run failed, 2 on a usage error.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bench/bench_support.h"
#include "bench/probe/probe_sink.h"
#include "bench/probe/recovery_run.h"
#include "bench/probe/timed_recovery.h"

extern char** environ;

namespace {

using namespace velmarq;
namespace fs = std::filesystem;
using bench::Clock;

constexpr char kProgram[] = "velmarq_bench_save";
using bench::mbOf;
using bench::PrintPhase;

struct Options {
    std::string file;
    fs::path outDir;
    bool advance = false;
    bool ansi = false;
    bool readpst = false;
};

bool parse(int argc, char** argv, Options& options) {
    return bench::parseFileAndFolder(argc, argv, options.file, options.outDir,
                                     [&](std::string_view arg, int&) {
                                         bool* const flag = arg == "--advance"   ? &options.advance
                                                            : arg == "--ansi"    ? &options.ansi
                                                            : arg == "--readpst" ? &options.readpst
                                                                                 : nullptr;
                                         if (flag)
                                             *flag = true;
                                         return flag != nullptr;
                                     });
}

struct ChildRun {
    bool ran = false;
    int exitCode = -1;
    double seconds = 0;
    double flushSeconds = 0;  // until its output was on disk, as our save's is when it ends
    long peakRssMb = 0;
};

// Runs readpst as a child with its output thrown away, and reads its peak memory from the
// child's resource usage.
ChildRun runReadpst(const std::string& file, const fs::path& target) {
    ChildRun run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string program = "readpst", separate = "-S", out = "-o", targetArg = target.string(),
                source = file;
    char* argv[] = {program.data(),   separate.data(), out.data(),
                    targetArg.data(), source.data(),   nullptr};
    const auto start = Clock::now();
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, "readpst", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return run;
    int status = 0;
    rusage usage{};
    while (::wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    run.seconds = bench::seconds(start);
    // readpst leaves its output to the page cache; the save flushes its file before it renames
    // it. Time the flush apart so both can be compared alike.
    if (const int folder = ::open(target.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        folder >= 0) {
        const auto flushStart = Clock::now();
        ::syncfs(folder);
        run.flushSeconds = bench::seconds(flushStart);
        ::close(folder);
    }
    run.ran = WIFEXITED(status);
    run.exitCode = run.ran ? WEXITSTATUS(status) : -1;
    run.peakRssMb = usage.ru_maxrss / 1024;
    return run;
}

// The kernel starts a new process's peak memory from that of the process it was spawned from, so
// readpst spawned after the save would report our own peak as its own. It is spawned instead by
// a helper forked at the start, while this process is still small; the helper waits until it is
// told to go and hands back what the run took.
class ReadpstHelper {
  public:
    ReadpstHelper(const std::string& file, const fs::path& target) {
        int go[2], result[2];
        if (::pipe(go) != 0)
            return;
        if (::pipe(result) != 0) {
            ::close(go[0]);
            ::close(go[1]);
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(go[1]);
            ::close(result[0]);
            char byte = 0;
            if (::read(go[0], &byte, 1) == 1) {
                const ChildRun run = runReadpst(file, target);
                [[maybe_unused]] const auto written = ::write(result[1], &run, sizeof run);
            }
            ::_exit(0);
        }
        ::close(go[0]);
        ::close(result[1]);
        go_ = go[1];
        result_ = result[0];
        if (pid_ < 0) {
            ::close(go_);
            ::close(result_);
            go_ = result_ = -1;
        }
    }
    ~ReadpstHelper() {
        if (go_ >= 0)
            ::close(go_);  // a helper not told to go ends on its own
        if (result_ >= 0)
            ::close(result_);
        if (pid_ > 0)
            ::waitpid(pid_, nullptr, 0);
    }
    ReadpstHelper(const ReadpstHelper&) = delete;
    ReadpstHelper& operator=(const ReadpstHelper&) = delete;

    ChildRun run() {
        ChildRun run;
        const char byte = 1;
        if (go_ < 0 || ::write(go_, &byte, 1) != 1)
            return run;
        if (::read(result_, &run, sizeof run) != static_cast<ssize_t>(sizeof run))
            return ChildRun{};
        return run;
    }

  private:
    pid_t pid_ = -1;
    int go_ = -1;
    int result_ = -1;
};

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

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: velmarq_bench_save FILE OUTDIR [--advance] [--ansi] [--readpst]\n");
        return 2;
    }
    const bench::SourceAndWork run =
        bench::openSourceAndWork(options.file, options.outDir, "velmarq-bench-save");
    if (!run.problem.empty())
        return bench::failRun(kProgram, run.problem);
    const std::uint64_t sourceBytes = run.sourceBytes;
    const fs::path& workPath = run.work->path();
    std::error_code error;
    const fs::path readpstTarget = workPath / "readpst";
    std::optional<ReadpstHelper> readpst;
    if (options.readpst) {
        if (!fs::create_directory(readpstTarget, error))
            return bench::failRun(kProgram, readpstTarget.string() + ": cannot be made");
        readpst.emplace(options.file, readpstTarget);
    }
    const double sourceMb = mbOf(sourceBytes);

    bench::PrintSourceLines(options.file, sourceBytes, options.advance,
                            options.ansi ? "ANSI output" : "Unicode output");
    bench::PrintPhaseHeader();

    // Neither run inherits the other's (or an earlier program's) pending writes.
    ::sync();
    const auto runStart = Clock::now();
    std::string failure;
    const auto source = bench::DetectScanAndLoad(options.file, options.advance, sourceMb, failure);
    if (!source)
        return bench::failRun(kProgram, failure);

    bench::ProbeSink saveSink(nullptr);
    engine::JobControl saveControl;
    const auto phaseStart = Clock::now();
    const engine::SaveJobResult saved =
        source->save(saveSink,
                     bench::PstSaveJob(options.file, bench::RepairedPstPath(options.file, workPath),
                                       !options.ansi),
                     saveControl);
    const double saveSeconds = bench::seconds(phaseStart);
    const double wholeSeconds = bench::seconds(runStart);
    std::error_code sizeError;
    const std::uint64_t outputBytes =
        saved.pstPath.empty() ? 0 : fs::file_size(saved.pstPath, sizeError);
    PrintPhase("save", saveSeconds, sourceMb,
               countsText(saved.counts, sizeError ? 0 : outputBytes));
    PrintPhase("whole run", wholeSeconds, sourceMb, bench::SaveOutcomeName(saved.outcome));
    if (saved.outcome != engine::SaveOutcome::Completed)
        std::printf("the save ended %s: %s\n", bench::SaveOutcomeName(saved.outcome),
                    saved.reason.c_str());
    if (!saved.pstPath.empty())
        fs::remove(saved.pstPath, error);

    if (readpst) {
        ::sync();
        const ChildRun child = readpst->run();
        if (!child.ran)
            return bench::failRun(kProgram, "readpst could not be run");
        std::printf("%-12s %9.2f %9.0f %8s %8ld   exit %d\n", "readpst -S", child.seconds,
                    sourceMb / child.seconds, "", child.peakRssMb, child.exitCode);
        std::printf("%-12s %9.2f %9.0f %8s %8s   its output flushed to disk\n", "  + flush",
                    child.seconds + child.flushSeconds,
                    sourceMb / (child.seconds + child.flushSeconds), "", "");
        std::printf(
            "\nreadpst -S / velmarq: %.2fx the time (%.2fx with its output flushed), %.2fx "
            "the peak memory\n",
            child.seconds / wholeSeconds, (child.seconds + child.flushSeconds) / wholeSeconds,
            static_cast<double>(child.peakRssMb) /
                static_cast<double>(std::max(1L, bench::peakRssMb())));
    }
    return saved.outcome == engine::SaveOutcome::Completed ? 0 : 1;
}
