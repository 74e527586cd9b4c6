/*
 * Decides whether a decoded item holds enough to be listed, or enough to count as content for a
 * retry. Both questions use the same tests and differ only in whether a mail's subject or
 * conversation topic is enough.
 */
#include "engine/load/content_rules.h"

namespace velmarq::engine {
namespace {

// These kinds pass without a look at their content, so even an empty contact is listable.
bool alwaysListed(std::uint32_t kind) {
    switch (kind) {
        case pst::ITEM_KIND_APPOINTMENT:
        case pst::ITEM_KIND_CONTACT:
        case pst::ITEM_KIND_JOURNAL:
        case pst::ITEM_KIND_STICKY_NOTE:
        case pst::ITEM_KIND_TASK:
        case pst::ITEM_KIND_DIST_LIST:
            return true;
        default:
            return false;
    }
}

bool hasText(const std::optional<std::string>& text) {
    return text && !text->empty();
}
bool hasBytes(const std::optional<pst::RawValue>& value) {
    return value && !value->empty();
}

bool hasBodyOrAttachments(const pst::DecodedItem& item) {
    // Tested before the message record, so a mail with an attachment passes even when it has no
    // such record.
    if (!item.pAttachments.empty())
        return true;
    const pst::MessagePropertyRecord* m = item.pMessage.get();
    return m && (hasText(m->pszBody) || hasBytes(m->pszHtml) || hasBytes(m->pbRtfCompressed));
}

bool mailContent(const pst::DecodedItem& item, bool subjectCounts) {
    if (item.nItemKind != pst::ITEM_KIND_MAIL)
        return false;
    if (hasBodyOrAttachments(item))
        return true;
    const pst::MessagePropertyRecord* m = item.pMessage.get();
    return subjectCounts && m &&
           ((m->pSubject && hasText(m->pSubject->pszText)) || hasText(m->pszConversationTopic));
}

}  // namespace

bool HasListableContent(const pst::DecodedItem& item) {
    return alwaysListed(item.nItemKind) || mailContent(item, true);
}

// Stricter for mails: one with only a subject is listable but has no content by this test.
bool HasContentForRetry(const pst::DecodedItem& item) {
    return alwaysListed(item.nItemKind) || mailContent(item, false);
}

}  // namespace velmarq::engine
