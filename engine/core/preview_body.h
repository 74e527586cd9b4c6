// The two bodies a preview dialog shows: the plain body when the item has no compressed RTF, and
// the decompressed RTF when it gives more than 20 bytes.
#pragma once

#include <optional>
#include <string>

#include "engine/core/preview_lines.h"
#include "pst/item/decoded_item.h"

namespace velmarq::engine {

// The plain body, unless a compressed RTF with bytes is there to show instead.
const std::optional<std::string>& PlainBodyOf(const pst::MessagePropertyRecord& message);
// The decompressed RTF bytes when they are more than 20; nothing otherwise.
std::optional<std::string> RtfTextOf(const pst::MessagePropertyRecord& message);

struct SubjectAndBodies {
    std::string subject;
    std::string body;     // with bodies only
    std::string rtfText;  // with bodies only
};

// The subject line and the plain body line that journal entries and tasks end with; the subject,
// and with `withBodies` both bodies a dialog shows.
SubjectAndBodies AddSubjectAndBody(const pst::DecodedItem& item, PreviewLines& lines,
                                   bool withBodies);

}  // namespace velmarq::engine
