#include "store/model/message_text.h"

#include "store/model/html_text.h"
#include "store/model/prop_tags.h"
#include "store/model/utf.h"

namespace velmarq::store {

std::optional<std::string> htmlTextOf(const MapiMessage& message) {
    const auto* html = message.props.getAs<Bytes>(PR_HTML);
    if (html == nullptr)
        return std::nullopt;
    return utf::sanitize(
        std::string_view(reinterpret_cast<const char*>(html->data()), html->size()));
}

std::optional<std::string> bodyTextOf(const MapiMessage& message) {
    if (const auto* body = message.props.getAs<std::string>(PR_BODY))
        return *body;
    if (const auto html = htmlTextOf(message))
        return htmlToText(*html);
    return std::nullopt;
}

}  // namespace velmarq::store
