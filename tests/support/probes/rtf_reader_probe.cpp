#include <string_view>

#include "pst/text/compressed_rtf.h"
#include "store/model/utf.h"
#include "store/rtf/rtf_reader.h"
#include "tests/support/probes/probes.h"

namespace velmarq::test {

namespace {

void probeText(std::string_view rtf, std::uint64_t at, ProbeReport& report) {
    const char* scope = "RTF reader";
    const auto content = store::readRtf(rtf);
    if (content.text.size() > 3 * rtf.size())
        report.fail(scope,
                    std::to_string(content.text.size()) + " bytes of text from " +
                        std::to_string(rtf.size()) + " bytes of RTF",
                    at);
    if (store::utf::sanitize(content.text) != content.text)
        report.fail(scope, "the text is not UTF-8", at);
    // Bytes after the document's closing brace change nothing.
    if (content.complete) {
        const std::string extended = std::string(rtf) + "}x{\\fromhtml1 y";
        const auto again = store::readRtf(extended);
        if (again.text != content.text || again.kind != content.kind)
            report.fail(scope, "bytes after the document changed its text", at);
    }
}

}  // namespace

void probeRtfReader(const ProbeInput& input, ProbeReport& report) {
    const auto bytes = input.bytes;
    probeText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), 0,
              report);
    if (const auto decoded = pst::DecodeCompressedRtf(bytes))
        probeText(decoded->rtf, 0, report);
}

}  // namespace velmarq::test
