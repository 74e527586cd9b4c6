#include "store/model/message_text.h"

#include "pst/text/compressed_rtf.h"
#include "store/model/html_text.h"
#include "store/model/prop_tags.h"
#include "store/model/utf.h"
#include "store/rtf/rtf_reader.h"

namespace velmarq::store {

std::optional<std::string> htmlTextOf(const MapiMessage& message) {
    const auto* html = message.props.getAs<Bytes>(PR_HTML);
    if (html == nullptr)
        return std::nullopt;
    return utf::sanitize(
        std::string_view(reinterpret_cast<const char*>(html->data()), html->size()));
}

std::optional<std::string> rtfTextOf(const MapiMessage& message) {
    const auto* value = message.props.getAs<Bytes>(PR_RTF_COMPRESSED);
    if (value == nullptr)
        return std::nullopt;
    auto decoded = pst::DecodeCompressedRtf(*value);
    if (!decoded)
        return std::nullopt;
    return std::move(decoded->rtf);
}

namespace {

std::optional<RtfContent> rtfContentOf(const MapiMessage& message) {
    const auto rtf = rtfTextOf(message);
    if (!rtf)
        return std::nullopt;
    return readRtf(*rtf);
}

}  // namespace

std::optional<std::string> htmlOrEncapsulatedHtmlOf(const MapiMessage& message) {
    if (auto html = htmlTextOf(message))
        return html;
    auto content = rtfContentOf(message);
    if (content && content->kind == RtfContentKind::Html)
        return std::move(content->text);
    return std::nullopt;
}

std::optional<std::string> bodyTextOf(const MapiMessage& message) {
    if (const auto* body = message.props.getAs<std::string>(PR_BODY))
        return *body;
    if (const auto html = htmlTextOf(message))
        return htmlToText(*html);
    // The RTF is read once: its encapsulated HTML as text, else the text it gives.
    auto content = rtfContentOf(message);
    if (!content)
        return std::nullopt;
    if (content->kind == RtfContentKind::Html)
        return htmlToText(content->text);
    return std::move(content->text);
}

}  // namespace velmarq::store
