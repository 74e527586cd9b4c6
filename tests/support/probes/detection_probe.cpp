#include <algorithm>
#include <array>

#include "pst/detect/format_detection.h"
#include "tests/support/probes/probes.h"

namespace velmarq::test {

namespace {

using pst::LeafPattern;

class StepCounter : public platform::ScanObserver {
  public:
    void step(platform::ProgressBar) override { ++steps; }
    int steps = 0;
};

// The votes as a walk over the bytes in memory finds them: windows at every 16 bytes from the
// start, zero past the end of the file, up to the sixth page found.
std::array<int, 4> votesInMemory(std::span<const std::uint8_t> bytes) {
    std::array<int, 4> votes{};  // indexed by LeafPattern
    int total = 0;
    for (std::uint64_t at = pst::kDetectionStart;
         at <= bytes.size() && total < pst::kDetectionVotes; at += 16) {
        const auto rest = bytes.subspan(at);
        std::array<std::uint8_t, pst::kDetectionWindow> padded{};
        if (rest.size() < padded.size())
            std::copy(rest.begin(), rest.end(), padded.begin());
        const LeafPattern hit = pst::classifyNbtLeafWindow(
            rest.size() < padded.size()
                ? std::span<const std::uint8_t, pst::kDetectionWindow>(padded)
                : rest.first<pst::kDetectionWindow>());
        if (hit != LeafPattern::None) {
            ++votes[static_cast<std::size_t>(hit)];
            ++total;
        }
    }
    return votes;
}

// The layout the votes elect: any 4 KB page wins, then the majority, a tie going to Unicode.
pst::PstKind electedKind(const pst::DetectionCounts& c) {
    if (c.unicode4k > 0 || (c.total > 0 && c.ansi <= c.unicode))
        return pst::PST_KIND_UNICODE;
    return c.total > 0 ? pst::PST_KIND_ANSI : pst::PST_KIND_NONE;
}

}  // namespace

void probeFormatDetection(const ProbeInput& input, ProbeReport& report) {
    const char* scope = "detection";
    platform::StopToken stop;
    StepCounter observer;
    const auto result = pst::DetectFromLeafPages(input.path, stop, &observer);
    const auto& c = result.counts;

    const auto expectedOutcome =
        c.total > 0 ? platform::ScanOutcome::Ok : platform::ScanOutcome::NotPst;
    if (result.outcome != expectedOutcome)
        report.fail(scope, "outcome " + std::to_string(static_cast<int>(result.outcome)), 0);
    if (c.total != c.ansi + c.unicode + c.unicode4k || c.total > pst::kDetectionVotes)
        report.fail(scope, "total of " + std::to_string(c.total) + " votes", 0);
    if (observer.steps != c.total)
        report.fail(scope, std::to_string(observer.steps) + " progress steps", 0);
    if (result.kind != electedKind(c) || result.unicode4kPages != (c.unicode4k > 0))
        report.fail(scope, "verdict against the votes", 0);

    const auto votes = votesInMemory(input.bytes);
    if (votes[static_cast<std::size_t>(LeafPattern::Ansi)] != c.ansi ||
        votes[static_cast<std::size_t>(LeafPattern::Unicode)] != c.unicode ||
        votes[static_cast<std::size_t>(LeafPattern::Unicode4k)] != c.unicode4k)
        report.fail(scope, "votes from the file differ from the votes in memory", 0);

    // The detection the program runs: the page count's verdict unless an intact header gave it.
    StepCounter fastObserver;
    const auto fast = pst::DetectPstFormat(input.path, stop, &fastObserver);
    if (fastObserver.steps != fast.counts.total)
        report.fail(scope, std::to_string(fastObserver.steps) + " progress steps from the header",
                    0);
    if (!fast.fromHeader &&
        (fast.kind != result.kind || fast.unicode4kPages != result.unicode4kPages ||
         fast.outcome != result.outcome || fast.counts.total != c.total))
        report.fail(scope, "verdict without the header differs from the page count's", 0);
    if (fast.fromHeader &&
        (fast.outcome != platform::ScanOutcome::Ok || fast.kind == pst::PST_KIND_NONE))
        report.fail(scope, "verdict from the header names no layout", 0);
}

}  // namespace velmarq::test
