#include "bench/probe/timed_recovery.h"

#include <cstdio>

#include "bench/bench_support.h"
#include "bench/probe/probe_sink.h"

namespace velmarq::bench {

void PrintSourceLines(const std::string& file, std::uint64_t sourceBytes, bool advance,
                      const std::string& what) {
    const double sourceMb = mbOf(sourceBytes);
    const auto read = plainRead(file);
    std::printf("source %s: %.1f MB, %s scan, %s\n", file.c_str(), sourceMb,
                advance ? "advance" : "normal", what.c_str());
    std::printf("plain sequential read: %.2f s, %.0f MB/s\n\n", read.seconds,
                sourceMb / read.seconds);
}

void PrintPhaseHeader() {
    std::printf("%-12s %9s %9s %8s %8s   %s\n", "phase", "seconds", "MB/s", "RSS MB", "peak MB",
                "what");
}

void PrintPhase(const char* phase, double seconds, double sourceMb, const std::string& detail) {
    std::printf("%-12s %9.2f %9.0f %8ld %8ld   %s\n", phase, seconds,
                seconds > 0 ? sourceMb / seconds : 0.0, currentRssMb(), peakRssMb(),
                detail.c_str());
}

std::unique_ptr<ScannedSource> DetectScanAndLoad(const std::string& file, bool advance,
                                                 double sourceMb, std::string& failure) {
    auto phaseStart = Clock::now();
    const DetectedSource detected = DetectSource(file);
    if (!detected.layout) {
        failure = file + ": not a PST file, or it cannot be opened";
        return nullptr;
    }
    PrintPhase("detection", seconds(phaseStart), sourceMb, LayoutName(*detected.layout));

    auto source = std::make_unique<ScannedSource>(file, *detected.layout, advance);
    phaseStart = Clock::now();
    const platform::ScanOutcome scanned = source->scan();
    PrintPhase("scan", seconds(phaseStart), sourceMb, ScanOutcomeName(scanned));
    if (!source->loadable()) {
        failure = file + ": the scan found nothing to load";
        return nullptr;
    }

    ProbeSink sink(nullptr);
    engine::JobControl control;
    phaseStart = Clock::now();
    if (source->load(sink, control) == engine::TreeLoadOutcome::SourceUnreadable) {
        failure = file + ": cannot be opened";
        return nullptr;
    }
    std::uint64_t listed = 0;
    for (const auto& [kind, count] : sink.itemsByKind())
        listed += count;
    PrintPhase("tree load", seconds(phaseStart), sourceMb,
               "listed " + std::to_string(listed) + ", not decoded " +
                   std::to_string(control.counters.failed.load()));
    return source;
}

}  // namespace velmarq::bench
