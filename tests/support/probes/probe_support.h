// What every probe shares: the input it reads, the report of broken invariants it fills, and the
// checks it repeats. A probe runs one parser over hostile bytes and checks what must hold whatever
// the bytes are; no GoogleTest here, so the fuzz targets use the same probes.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "pst/core/expected.h"
#include "pst/ndb/layout.h"

namespace velmarq::test {

struct ByteRange {
    std::uint64_t begin = 0;
    std::uint64_t end = 0;  // one past the last byte
};

// The bytes of a file, and where the same bytes are saved (for parsers that open a path).
struct ProbeInput {
    std::span<const std::uint8_t> bytes;
    std::string path;
    // Where the bytes may differ from a file already probed whole (sorted, disjoint; bytes cut off
    // the end count as changed), or nothing: probe everything. A probe that parses fixed windows
    // may skip the windows that miss every range, since a window's result depends on its bytes
    // only; the other probes ignore it.
    std::optional<std::vector<ByteRange>> changed;
};

// Calls visit(at) for at = first, first + step, ... below the end of the bytes, leaving out the
// positions whose window [at, at + window) misses every changed range.
template <class Visit>
void forEachWindow(const ProbeInput& input, std::uint64_t first, std::uint64_t step,
                   std::uint64_t window, Visit&& visit) {
    const std::uint64_t size = input.bytes.size();
    if (!input.changed) {
        for (std::uint64_t at = first; at < size; at += step)
            visit(at);
        return;
    }
    std::uint64_t next = first;  // positions below it are visited already
    for (const ByteRange& range : *input.changed) {
        // The lowest position whose window reaches into the range, on the grid.
        std::uint64_t at = std::max(range.begin + 1 > window ? range.begin + 1 - window : 0, next);
        at = first + (at - first + step - 1) / step * step;
        const std::uint64_t end = std::min(range.end, size);
        if (at >= end)
            continue;
        for (; at < end; at += step)
            visit(at);
        next = at;
    }
}

// The invariants a probe found broken. Only the first few are kept word for word, so that a
// badly broken parser cannot fill memory with its reports.
class ProbeReport {
  public:
    static constexpr std::size_t kKept = 8;

    // scope: the parser or layout concerned; offset: where in the file.
    void fail(const char* scope, const std::string& what, std::uint64_t offset);

    bool ok() const { return failures_ == 0; }
    // One line per kept failure, and how many more there were.
    std::string text() const;

  private:
    std::vector<std::string> kept_;
    std::uint64_t failures_ = 0;
};

// ANSI, Unicode and Unicode 4 KB.
const std::array<const pst::Layout*, 3>& everyLayout();

std::string hex(std::uint64_t value);

// Whether result is a failure with the given code. Probes test this first and build their
// message only when it does not hold: they run millions of times.
template <class T>
bool failedWith(const pst::Expected<T>& result, pst::ErrorCode code) {
    return !result.has_value() && result.error().code == code;
}

// "accepted" or "failed with <code>", for a message.
template <class T>
std::string outcomeText(const pst::Expected<T>& result) {
    if (result.has_value())
        return "accepted";
    return std::string("failed with ") + pst::errorCodeName(result.error().code);
}

}  // namespace velmarq::test
