// Format detection: which of the three layouts a file has. An intact header whose root pages are
// found whole at their offsets says it in a few reads; otherwise the trailing bytes of the
// node-tree leaf pages the file holds tell it, the first six pages found voting.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/scan_services.h"
#include "platform/source_file.h"
#include "pst/ndb/layout.h"

namespace velmarq::pst {

// Sampling starts here: windows of pages below it are never examined.
inline constexpr std::uint64_t kDetectionStart = 0x47F0;
inline constexpr std::size_t kDetectionWindow = 32;
inline constexpr int kDetectionVotes = 6;

// The pages that voted: leaf pages the count found, or the two roots an intact header named.
struct DetectionCounts {
    int total = 0;
    int ansi = 0;
    int unicode = 0;
    int unicode4k = 0;
};

struct DetectResult {
    PstKind kind = PST_KIND_NONE;
    bool unicode4kPages = false;
    // Ok: a layout was found; NotPst: no leaf page; OpenFailed: message 110 when a dialog is
    // attached; ReadFailed: a read of the file failed, so no verdict; Stopped: the user stopped
    // the sampling (the shell then takes no layout).
    platform::ScanOutcome outcome = platform::ScanOutcome::NotPst;
    int openError = 0;        // with OpenFailed: the system's cause (an errno value)
    std::string readFailure;  // with ReadFailed: the system's cause in words
    DetectionCounts counts;
    bool fromHeader = false;  // the layout is the one an intact header names
};

// Which leaf-page pattern a 32-byte window at a multiple of 16 matches, tested in this order:
// Unicode, ANSI, Unicode 4 KB. At most one pattern counts per window.
enum class LeafPattern { None, Unicode, Ansi, Unicode4k };
LeafPattern classifyNbtLeafWindow(std::span<const std::uint8_t, kDetectionWindow> window);

// Counts recognised leaf pages from startOffset on, a window per 16 bytes, until six are found,
// the file ends or a stop is requested. One progress step per page found.
void CountNbtLeafFooters(platform::SourceFile& file, std::uint64_t startOffset,
                         DetectionCounts& counts, const platform::StopToken& stop,
                         platform::ScanObserver* observer);

// Opens the file read-only and gives the verdict of the leaf pages alone, header unread.
DetectResult DetectFromLeafPages(const std::string& path, const platform::StopToken& stop,
                                 platform::ScanObserver* observer);

// Opens the file read-only and gives the verdict: the intact header's where its roots confirm
// it, else the leaf pages'; a file with an intact header but no leaf page left keeps the
// header's layout.
DetectResult DetectPstFormat(const std::string& path, const platform::StopToken& stop,
                             platform::ScanObserver* observer);

}  // namespace velmarq::pst
