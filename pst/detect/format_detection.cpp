#include "pst/detect/format_detection.h"

#include <memory>
#include <vector>

#include "pst/detect/header_layout.h"

namespace velmarq::pst {

namespace {

constexpr std::uint64_t kChunk = 1 << 20;  // read in 1 MiB pieces, never 32 bytes at a time

// cEnt is compared as a signed byte by design: 0x80..0xFF pass the "at most" test.
bool signedAtMost(std::uint8_t byte, int limit) {
    return static_cast<std::int8_t>(byte) <= limit;
}

}  // namespace

LeafPattern classifyNbtLeafWindow(std::span<const std::uint8_t, kDetectionWindow> w) {
    // Unicode: the window starts 480 bytes into a 512-byte page.
    if (signedAtMost(w[8], 15) && w[9] == 0x0F && w[10] == 0x20 && w[11] == 0 &&
        w[16] == kPtypeNbt && w[17] == kPtypeNbt)
        return LeafPattern::Unicode;
    // ANSI: 496 bytes into the page.
    if (signedAtMost(w[0], 0x1F) && w[1] == 0x1F && w[2] == 0x10 && w[3] == 0 &&
        w[4] == kPtypeNbt && w[5] == kPtypeNbt)
        return LeafPattern::Ansi;
    // Unicode 4 KB: 4048 bytes into a 4096-byte page; only the low bytes of cEnt and cEntMax.
    if (signedAtMost(w[8], 0x7E) && w[10] == 0x7E && w[12] == 0x20 && w[14] == 0 &&
        w[24] == kPtypeNbt && w[25] == kPtypeNbt)
        return LeafPattern::Unicode4k;
    return LeafPattern::None;
}

void CountNbtLeafFooters(platform::SourceFile& file, std::uint64_t startOffset,
                         DetectionCounts& counts, const platform::StopToken& stop,
                         platform::ScanObserver* observer) {
    const std::uint64_t fileSize = file.size();
    // Each chunk carries the window's length past its end, so windows never straddle two reads.
    // Small files get a buffer of their own size, not a whole chunk.
    const std::uint64_t span = fileSize > startOffset ? fileSize - startOffset + 16 : 16;
    const std::uint64_t chunk = std::min(kChunk, (span + 15) / 16 * 16);
    std::vector<std::uint8_t> buffer(chunk + kDetectionWindow);
    for (std::uint64_t chunkStart = startOffset; chunkStart <= fileSize; chunkStart += chunk) {
        file.readAt(chunkStart, buffer);  // bytes past the end stay zero and match nothing
        for (std::uint64_t rel = 0; rel < chunk; rel += 16) {
            const std::uint64_t offset = chunkStart + rel;
            if (stop.stopRequested() || fileSize < offset)
                return;
            std::span<const std::uint8_t, kDetectionWindow> window(buffer.data() + rel,
                                                                   kDetectionWindow);
            const LeafPattern hit = classifyNbtLeafWindow(window);
            if (hit == LeafPattern::None)
                continue;
            switch (hit) {
                case LeafPattern::Unicode:
                    ++counts.unicode;
                    break;
                case LeafPattern::Ansi:
                    ++counts.ansi;
                    break;
                case LeafPattern::Unicode4k:
                    ++counts.unicode4k;
                    break;
                case LeafPattern::None:
                    break;
            }
            ++counts.total;
            if (observer)
                observer->step(platform::ProgressBar::Main);
            if (counts.total >= kDetectionVotes)
                return;
        }
    }
}

namespace {

void CountPage(DetectionCounts& counts, const Layout& layout) {
    ++counts.total;
    if (layout.isAnsi())
        ++counts.ansi;
    else if (layout.isUnicode4k())
        ++counts.unicode4k;
    else
        ++counts.unicode;
}

void TakeLayout(DetectResult& result, const Layout& layout) {
    result.kind = layout.pstKind();
    result.unicode4kPages = layout.isUnicode4k();
    result.fromHeader = true;
}

void TakeVerdictOfCounts(DetectResult& result) {
    const DetectionCounts& c = result.counts;
    if (c.unicode4k > 0) {
        result.kind = PST_KIND_UNICODE;
        result.unicode4kPages = true;
    } else if (c.total > 0) {
        result.kind = c.ansi <= c.unicode ? PST_KIND_UNICODE : PST_KIND_ANSI;  // a tie: Unicode
    }
}

// A stopped detection still reports its verdict; the shell discards it. A read that failed
// voids the verdict: the zeros it left say nothing of the file.
void SetOutcome(DetectResult& result, const platform::SourceFile& file,
                const platform::StopToken& stop) {
    if (file.readFailed()) {
        result.kind = PST_KIND_NONE;
        result.unicode4kPages = false;
        result.fromHeader = false;
        result.outcome = platform::ScanOutcome::ReadFailed;
        result.readFailure = file.readFailureText();
    } else if (stop.stopRequested())
        result.outcome = platform::ScanOutcome::Stopped;
    else
        result.outcome = result.kind == PST_KIND_NONE ? platform::ScanOutcome::NotPst
                                                      : platform::ScanOutcome::Ok;
}

bool OpenSource(platform::SourceFile& file, const std::string& path, DetectResult& result) {
    if (file.open(path))
        return true;
    result.outcome = platform::ScanOutcome::OpenFailed;
    result.openError = file.openError();
    return false;
}

}  // namespace

DetectResult DetectFromLeafPages(const std::string& path, const platform::StopToken& stop,
                                 platform::ScanObserver* observer) {
    DetectResult result;
    const std::unique_ptr<platform::SourceFile> source = platform::MakeSourceFile();
    platform::SourceFile& file = *source;
    if (!OpenSource(file, path, result))
        return result;
    CountNbtLeafFooters(file, kDetectionStart, result.counts, stop, observer);
    TakeVerdictOfCounts(result);
    SetOutcome(result, file, stop);
    return result;
}

DetectResult DetectPstFormat(const std::string& path, const platform::StopToken& stop,
                             platform::ScanObserver* observer) {
    DetectResult result;
    const std::unique_ptr<platform::SourceFile> source = platform::MakeSourceFile();
    platform::SourceFile& file = *source;
    if (!OpenSource(file, path, result))
        return result;
    const HeaderLayout header = ReadHeaderLayout(file);
    if (header.rootsConfirmed) {
        // The two roots vote for the layout their header names.
        for (int page = 0; page < 2; ++page) {
            CountPage(result.counts, *header.layout);
            if (observer)
                observer->step(platform::ProgressBar::Main);
        }
        TakeLayout(result, *header.layout);
    } else {
        CountNbtLeafFooters(file, kDetectionStart, result.counts, stop, observer);
        TakeVerdictOfCounts(result);
        // Every node page lost but the header whole: still a PST of the header's layout, in
        // which the scan then finds what there is (nothing, or blocks without nodes).
        if (result.counts.total == 0 && header.headerIntact)
            TakeLayout(result, *header.layout);
    }
    SetOutcome(result, file, stop);
    return result;
}

}  // namespace velmarq::pst
