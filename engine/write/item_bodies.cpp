#include "engine/write/item_bodies.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/preview_body.h"
#include "engine/core/preview_text.h"

namespace velmarq::engine {
namespace {

constexpr std::uint16_t kBodyStandIn = 0x6619;
constexpr std::string_view kWrapOpen = "<HTML><BODY>", kWrapClose = "</BODY></HTML>";

bool startsWith(std::span<const std::uint8_t> bytes, std::string_view text) {
    return bytes.size() >= text.size() && std::equal(text.begin(), text.end(), bytes.begin());
}
bool endsWith(std::span<const std::uint8_t> bytes, std::string_view text) {
    return bytes.size() >= text.size() &&
           std::equal(text.begin(), text.end(),
                      bytes.end() - static_cast<std::ptrdiff_t>(text.size()));
}

}  // namespace

std::span<const std::uint8_t> StoredHtml(std::span<const std::uint8_t> decoded) {
    if (decoded.size() < kWrapOpen.size() + kWrapClose.size() || !startsWith(decoded, kWrapOpen) ||
        !endsWith(decoded, kWrapClose))
        return decoded;
    return decoded.subspan(kWrapOpen.size(), decoded.size() - kWrapOpen.size() - kWrapClose.size());
}

void PutBodies(ItemWrite& write, const BodyRule& rule) {
    const pst::MessagePropertyRecord* m = write.item.pMessage.get();
    if (!m)
        return;
    store::IMailItem& target = *write.target;
    const bool hasHtml = m->pszHtml && !m->pszHtml->empty();
    const std::optional<std::string> rtf =
        !hasHtml || !rule.rtfOnlyWithoutHtml ? RtfTextOf(*m) : std::nullopt;
    // A short or damaged RTF must not hide a good plain body: the body goes in whatever else is
    // stored. Only a stand-in (0x6619, most often a preview of some 255 characters) stays under
    // its own tag where the RTF or HTML holds the body whole: as the plain body, it would pass
    // for the whole text with the readers that take the plain body first.
    if (m->pszBody) {
        if (m->bBodyIsFallback && (hasHtml || rtf))
            write.guarded("body preview", [&] {
                target.setField(store::makeTag(kBodyStandIn, store::PT_UNICODE), *m->pszBody);
            });
        else
            write.guarded("body", [&] { target.set(store::ItemProperty::Body, *m->pszBody); });
    }
    if (rtf)
        write.guarded("RTF body", [&] { target.set(store::ItemProperty::RTFBody, *rtf); });
    if (hasHtml) {
        const auto bytes = StoredHtml(m->pszHtml->bytes());
        // One group: the code page only means something with the body it belongs to.
        write.guarded("HTML body", [&] {
            target.set(store::ItemProperty::HTMLBody,
                       HtmlBodyText(bytes, m->nInternetCodepage, ConverterOf(write.writing.rules)));
            target.set(store::ItemProperty::InternetCodepage,
                       static_cast<std::int32_t>(HtmlCharsetCodePage(bytes)));
        });
    }
}

}  // namespace velmarq::engine
