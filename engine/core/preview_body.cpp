/*
 * Picks the body a preview shows and adds the subject and body lines. hasRtf decides for both
 * bodies, so at most one of them is given. RTF that is present but gives no usable text still
 * keeps the plain body out.
 */
#include "engine/core/preview_body.h"

#include "engine/core/listed_row.h"
#include "pst/text/compressed_rtf.h"

namespace velmarq::engine {
namespace {

// Shorter RTF holds no more than its header: nothing worth a viewer.
constexpr std::size_t kShortestRtfShown = 21;

// Lives as long as the program, because PlainBodyOf returns a reference to it; a local empty value
// would dangle.
const std::optional<std::string> kNoBody;

bool hasRtf(const pst::MessagePropertyRecord& message) {
    // A value of length zero counts as no RTF, so the plain body is shown.
    return message.pbRtfCompressed && message.cbRtfCompressed != 0;
}

}  // namespace

const std::optional<std::string>& PlainBodyOf(const pst::MessagePropertyRecord& message) {
    return hasRtf(message) ? kNoBody : message.pszBody;
}

std::optional<std::string> RtfTextOf(const pst::MessagePropertyRecord& message) {
    if (!hasRtf(message))
        return std::nullopt;
    // One bounded decoder for every engine variant: a damaged value never reads past its end.
    std::optional<std::string> rtf = pst::DecompressRtf(message.pbRtfCompressed->bytes());
    // 20 decompressed bytes are dropped, 21 are kept.
    if (!rtf || rtf->size() < kShortestRtfShown)
        return std::nullopt;
    return rtf;
}

SubjectAndBodies AddSubjectAndBody(const pst::DecodedItem& item, PreviewLines& lines,
                                   bool withBodies) {
    SubjectAndBodies shown;
    const pst::MessagePropertyRecord* message = item.pMessage.get();
    if (!message)
        return shown;
    if (std::optional<std::string> subject = SubjectOf(item)) {
        shown.subject = std::move(*subject);
        // Reads the subject from its new place, since the line above has moved it out.
        lines.add(kSubjectLine, shown.subject);
    }
    const std::optional<std::string>& body = PlainBodyOf(*message);
    lines.addIfPresent(kBodyLine, body);
    // The RTF is decompressed only when the caller wants bodies; the body line above is added
    // either way.
    if (withBodies) {
        // A missing body becomes an empty string, so the caller cannot tell it from a stored empty
        // one.
        shown.body = body.value_or("");
        shown.rtfText = RtfTextOf(*message).value_or("");
    }
    return shown;
}

}  // namespace velmarq::engine
