// What the measurement programs share: a clock, the memory of the process, a private output
// folder, and the plain sequential read every measured pass is compared with.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pst/ndb/layout.h"

namespace velmarq::bench {

using Clock = std::chrono::steady_clock;

inline double seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// User and system time of the process so far.
inline double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

inline double mbOf(std::uint64_t bytes) {
    return static_cast<double>(bytes) / 1e6;
}

inline long currentRssKib() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

inline long currentRssMb() {
    return currentRssKib() / 1024;
}

inline long peakRssKib() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

inline long peakRssMb() {
    return peakRssKib() / 1024;
}

// The peak memory since the last reset, which Linux keeps as VmHWM and lowers to the current
// memory on request; the peak of getrusage never comes down, so a run's own peak is read here.
// 0 when it cannot be read.
inline long peakRssSinceResetKib() {
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word) {
        if (word == "VmHWM:") {
            long kib = 0;
            status >> kib;
            return kib;
        }
    }
    return 0;
}

// Whether the peak could be lowered to the memory held now.
inline bool resetPeakRss() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

// A folder of the program's own made inside outDir (named prefix.XXXXXX), removed with everything
// in it when the run ends, however it ends after being made, unless kept. Empty path when it
// cannot be made.
class WorkFolder {
  public:
    WorkFolder(const std::filesystem::path& outDir, const std::string& prefix, bool keep = false)
        : keep_(keep) {
        std::string pattern = (outDir / (prefix + ".XXXXXX")).string();
        if (::mkdtemp(pattern.data()))
            path_ = pattern;
    }
    ~WorkFolder() {
        std::error_code ignored;
        if (!path_.empty() && !keep_)
            std::filesystem::remove_all(path_, ignored);
    }
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
    bool keep_;
};

struct ReadResult {
    double seconds;
    std::uint64_t calls;
};

// Reads the whole file in 8 MB calls (which also warms the page cache).
inline ReadResult plainRead(const std::string& path) {
    const auto start = Clock::now();
    const int fd = ::open(path.c_str(), O_RDONLY);
    std::vector<char> buf(8 << 20);
    std::uint64_t calls = 0;
    while (::read(fd, buf.data(), buf.size()) > 0)
        ++calls;
    ::close(fd);
    return {seconds(start), calls};
}

// The arguments of a program that takes FILE OUTDIR and flags: each argument starting with "--"
// goes to takeFlag(arg, i), which may take the values after it by moving i on and returns false
// for a flag it does not know. False on such a flag or unless there are exactly two others.
template <typename TakeFlag>
bool parseFileAndFolder(int argc, char** argv, std::string& file, std::filesystem::path& outDir,
                        TakeFlag takeFlag) {
    std::vector<std::string_view> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (!arg.starts_with("--"))
            positional.push_back(arg);
        else if (!takeFlag(arg, i))
            return false;
    }
    if (positional.size() != 2)
        return false;
    file = positional[0];
    outDir = positional[1];
    return true;
}

// Prints "program: what" to the error output and returns 1, the exit code of a failed run.
inline int failRun(const char* program, const std::string& what) {
    std::fprintf(stderr, "%s: %s\n", program, what.c_str());
    return 1;
}

// What a run that reads FILE and writes into OUTDIR starts from: the file's size, and a work
// folder of its own made in OUTDIR. problem says why not when the file cannot be read, OUTDIR is
// not a folder or the work folder cannot be made.
struct SourceAndWork {
    std::uint64_t sourceBytes = 0;
    std::unique_ptr<WorkFolder> work;
    std::string problem;
};

inline SourceAndWork openSourceAndWork(const std::string& file, const std::filesystem::path& outDir,
                                       const std::string& prefix, bool keep = false) {
    SourceAndWork run;
    std::error_code error;
    run.sourceBytes = std::filesystem::file_size(file, error);
    if (error) {
        run.problem = file + ": " + error.message();
    } else if (!std::filesystem::is_directory(outDir, error)) {
        run.problem = outDir.string() + ": not a folder";
    } else {
        run.work = std::make_unique<WorkFolder>(outDir, prefix, keep);
        if (run.work->path().empty())
            run.problem = outDir.string() + ": cannot make a folder in it";
    }
    return run;
}

// The options every measurement program takes: --layout ansi|unicode|4k, --file PATH (measure
// that file instead of generating one), --keep (leave the generated file), and one amount (its
// flag named by the program, e.g. --size or --nodes).
struct BenchArgs {
    std::string file;
    const pst::Layout* layout = &pst::Layout::unicode();
    bool keep = false;
    double amount = 0;
};

inline BenchArgs parseBenchArgs(int argc, char** argv, std::string_view amountFlag,
                                double defaultAmount) {
    BenchArgs args;
    args.amount = defaultAmount;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == amountFlag && hasValue) {
            args.amount = std::stod(argv[++i]);
        } else if (a == "--layout" && hasValue) {
            const std::string_view name = argv[++i];
            args.layout = name == "ansi" ? &pst::Layout::ansi()
                          : name == "4k" ? &pst::Layout::unicode4k()
                                         : &pst::Layout::unicode();
        } else if (a == "--file" && hasValue) {
            args.file = argv[++i];
        } else if (a == "--keep") {
            args.keep = true;
        }
    }
    return args;
}

}  // namespace velmarq::bench
