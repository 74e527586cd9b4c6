// Times the format detection of each file given: the detection the program runs (from an intact
// header where it can) and the leaf-page count alone, each the median and the slowest of several
// runs, with the verdict and which road gave it. Caches are as they are: run it once on a file
// read before (warm) and once after dropping the page cache (cold) to see both.
//
//   velmarq_bench_detection [--runs N] FILE...
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "bench/bench_support.h"
#include "pst/detect/format_detection.h"

namespace {

using namespace velmarq;

struct Timing {
    double medianMs = 0;
    double slowestMs = 0;
    pst::DetectResult last;
};

template <class Detect>
Timing Time(int runs, Detect&& detect) {
    std::vector<double> ms;
    Timing timing;
    for (int run = 0; run < runs; ++run) {
        const auto start = bench::Clock::now();
        timing.last = detect();
        ms.push_back(bench::seconds(start) * 1000.0);
    }
    std::sort(ms.begin(), ms.end());
    timing.medianMs = ms[ms.size() / 2];
    timing.slowestMs = ms.back();
    return timing;
}

const char* Verdict(const pst::DetectResult& r) {
    if (r.outcome != platform::ScanOutcome::Ok)
        return "not a PST";
    if (r.kind == pst::PST_KIND_ANSI)
        return "ANSI";
    return r.unicode4kPages ? "Unicode 4 KB" : "Unicode";
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 5;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else
            files.emplace_back(arg);
    }
    if (files.empty()) {
        std::fprintf(stderr, "usage: velmarq_bench_detection [--runs N] FILE...\n");
        return 2;
    }
    std::printf("%-12s %10s %10s %12s %12s  %s\n", "verdict", "median ms", "slowest ms",
                "count med ms", "count ratio", "road, file");
    for (const std::string& file : files) {
        const platform::StopToken stop;
        const Timing detected =
            Time(runs, [&] { return pst::DetectPstFormat(file, stop, nullptr); });
        const Timing counted =
            Time(runs, [&] { return pst::DetectFromLeafPages(file, stop, nullptr); });
        std::printf("%-12s %10.3f %10.3f %12.3f %11.0fx  %s, %s\n", Verdict(detected.last),
                    detected.medianMs, detected.slowestMs, counted.medianMs,
                    detected.medianMs > 0 ? counted.medianMs / detected.medianMs : 0.0,
                    detected.last.fromHeader ? "header" : "page count", file.c_str());
    }
    return 0;
}
