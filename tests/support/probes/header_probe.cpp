#include "pst/core/endian.h"
#include "pst/ndb/header.h"
#include "tests/support/probes/probes.h"

namespace velmarq::test {

void probeHeader(const ProbeInput& input, ProbeReport& report) {
    const auto bytes = input.bytes;
    for (const pst::Layout* layout : everyLayout()) {
        const char* scope = pst::layoutName(layout->kind);
        const auto header = pst::parseHeader(*layout, bytes);
        const auto magic = pst::readLeAt<std::uint32_t>(bytes, 0);
        // bCryptMethod is the last field read.
        const bool complete = bytes.size() > layout->header.cryptMethod;
        if (magic && *magic != pst::kPstMagic) {
            if (!failedWith(header, pst::ErrorCode::HeaderBadMagic))
                report.fail(scope, "a header without the magic " + outcomeText(header), 0);
        } else if (!complete) {
            if (!failedWith(header, pst::ErrorCode::ShortBuffer))
                report.fail(
                    scope,
                    "a header of " + std::to_string(bytes.size()) + " bytes " + outcomeText(header),
                    0);
        } else if (!header) {
            report.fail(scope, "a complete header " + outcomeText(header), 0);
        } else if (header->cryptMethod != bytes[layout->header.cryptMethod]) {
            report.fail(scope, "bCryptMethod read from the wrong place",
                        layout->header.cryptMethod);
        }
    }
}

}  // namespace velmarq::test
