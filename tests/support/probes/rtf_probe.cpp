#include <algorithm>
#include <string_view>

#include "pst/core/endian.h"
#include "pst/text/compressed_rtf.h"
#include "tests/support/probes/probes.h"

namespace velmarq::test {

namespace {

using pst::RtfDecoding;

// Values whose COMPTYPE sits in the input, beyond the one at its start; a bound keeps a file
// full of signatures from making the probe quadratic.
constexpr std::size_t kMaxValues = 64;

std::string_view keptText(const RtfDecoding& d) {
    return std::string_view(d.rtf).substr(0, d.rtf.size() - d.bracesAdded);
}

void probeValue(std::span<const std::uint8_t> value, std::uint64_t at, ProbeReport& report) {
    const char* scope = "compressed RTF";
    const auto decoded = pst::DecodeCompressedRtf(value);
    const auto compType = pst::readLeAt<std::uint32_t>(value, 8);
    const bool known = compType && value.size() >= pst::kRtfHeaderSize &&
                       (*compType == pst::kRtfCompressed || *compType == pst::kRtfUncompressed);
    if (decoded.has_value() != known) {
        report.fail(scope,
                    known ? "a value with a known COMPTYPE gave nothing"
                          : "a value without a known COMPTYPE gave text",
                    at);
        return;
    }
    const auto plain = pst::DecompressRtf(value);
    if (plain != pst::DecompressRtf64(value) || (decoded && plain != decoded->rtf))
        report.fail(scope, "the entry points disagree", at);
    if (!decoded)
        return;

    const auto contents = value.subspan(pst::kRtfHeaderSize);
    if (decoded->storage == pst::RtfStorage::Uncompressed) {
        const std::uint32_t rawSize = pst::loadLe<std::uint32_t>(value.data() + 4);
        const std::size_t size = std::min<std::uint64_t>(rawSize, contents.size());
        const std::string_view expected(reinterpret_cast<const char*>(contents.data()), size);
        if (decoded->rtf != expected || decoded->bracesAdded != 0 ||
            decoded->complete != (rawSize <= contents.size()))
            report.fail(scope, "MELA value not returned as stored", at);
        return;
    }
    const std::string_view kept = keptText(*decoded);
    if (kept.size() > 8 * contents.size())
        report.fail(scope,
                    std::to_string(kept.size()) + " bytes from " + std::to_string(contents.size()) +
                        " bytes of tokens",
                    at);
    if (pst::openRtfGroups(decoded->rtf) != 0)
        report.fail(scope, "groups left open after closing", at);
    // A cut value decodes to the start of the same text.
    const auto cut =
        pst::DecodeCompressedRtf(value.first(pst::kRtfHeaderSize + contents.size() / 2));
    if (!cut || !kept.starts_with(keptText(*cut)))
        report.fail(scope, "a value cut in half does not give the start of its text", at);
}

}  // namespace

void probeCompressedRtf(const ProbeInput& input, ProbeReport& report) {
    const auto bytes = input.bytes;
    probeValue(bytes, 0, report);
    std::size_t values = 0;
    for (std::size_t at = 0; at + pst::kRtfHeaderSize <= bytes.size() && values < kMaxValues;
         ++at) {
        const auto type = pst::loadLe<std::uint32_t>(bytes.data() + at + 8);
        if (at > 0 && (type == pst::kRtfCompressed || type == pst::kRtfUncompressed)) {
            probeValue(bytes.subspan(at), at, report);
            ++values;
        }
    }
}

}  // namespace velmarq::test
