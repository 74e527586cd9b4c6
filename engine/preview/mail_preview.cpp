/*
 * Turns a decoded mail into a list row or a reading-pane record, both built from the same message
 * properties. In list mode the row goes to the sink first, then the item, then the raised count;
 * in single mode one content record goes out, with its attachments written as files. Recipient,
 * sender and subject come from shared helpers, so the list and the pane show the same text for a
 * mail. An item without message properties still gives a row or a record, with those fields left
 * at their defaults.
 */
#include "engine/preview/mail_preview.h"

#include "engine/core/item_time.h"
#include "engine/core/listed_row.h"
#include "engine/core/preview_body.h"
#include "engine/core/preview_text.h"
#include "engine/preview/preview_attachments.h"
#include "pst/item/item_kind.h"

namespace velmarq::engine {
namespace {

constexpr std::uint32_t kMessageFlagRead = 0x1;
constexpr std::int32_t kImportanceHigh = 2;
// Outlook's own items (free/busy data, views, links) carry classes under this one: listed where
// they lie, but not counted as mail the user has.
constexpr std::string_view kSystemClassPrefix = "IPM.Microsoft.";

// An item without a message class is not taken for a system item, so it is counted.
bool isSystemItem(const pst::DecodedItem& item) {
    return item.pszMessageClass &&
           pst::MatchPrefixNoCase(*item.pszMessageClass, kSystemClassPrefix);
}

// A property stored as an empty string counts as missing, so that it cannot end the search for a
// fallback.
bool hasText(const std::optional<std::string>& text) {
    return text && !text->empty();
}

bool hasBytes(const std::optional<pst::RawValue>& value) {
    return value && !value->empty();
}

// The result refers either to one of the message's own properties or to the static empty value, so
// use it only while the message lives. The candidates are pointers because a list of optionals
// would hold copies, and the returned reference would dangle.
const std::optional<std::string>& firstWithText(
    std::initializer_list<const std::optional<std::string>*> candidates) {
    static const std::optional<std::string> none;
    for (const std::optional<std::string>* text : candidates)
        if (hasText(*text))
            return *text;
    return none;
}

std::string toText(const pst::MessagePropertyRecord& m) {
    return firstWithText(
               {&m.pszDisplayTo, &m.pszRcvdRepresentingEmailAddress, &m.pszReceivedByEmailAddress})
        .value_or("");
}

// Presence decides here, not content as in firstWithText: a subject stored as an empty string is
// kept, and the topic is not used.
std::optional<std::string> subjectOf(const pst::MessagePropertyRecord& m,
                                     const MailPreviewRules& rules) {
    if (m.pSubject && m.pSubject->pszText)
        return m.pSubject->pszText;
    if (rules.subjectFallsBackToTopic)
        return m.pszConversationTopic;
    return std::nullopt;
}

// Any stored name is shown: short names ("Bob", "IT") are names too. A mail that keeps only the
// sender's name is from that sender.
std::string fromText(const pst::MessagePropertyRecord& m) {
    return firstWithText({&m.pszSentRepresentingName, &m.pszSenderName}).value_or(std::string());
}

// The submit time, else the delivery time, else the time in the conversation index.
std::optional<ItemTime> rowTime(const pst::MessagePropertyRecord& m) {
    // Each step tests the converted time, not the stored property, so a submit time that gives no
    // ItemTime falls through to the delivery time.
    if (auto submitted = ItemTimeFromStored(m.pftClientSubmitTime))
        return submitted;
    if (auto delivered = ItemTimeFromStored(m.pftMessageDeliveryTime))
        return delivered;
    if (m.pbConversationIndex)
        return ConversationIndexTime(m.pbConversationIndex->bytes());
    return std::nullopt;
}

// Fills one body form only, in the order HTML, RTF, plain text; the early returns leave the other
// forms unset.
void fillBodies(const pst::MessagePropertyRecord& m, const pst::CodePageConverter& converter,
                ItemContentRecord& content) {
    if (hasBytes(m.pszHtml)) {
        // The HTML is kept twice: as text made with the mail's code page, and as the bytes exactly
        // as stored.
        content.strHtml = HtmlBodyText(m.pszHtml->bytes(), m.nInternetCodepage, converter);
        content.strHtmlBytes.assign(m.pszHtml->bytes().begin(), m.pszHtml->bytes().end());
        return;
    }
    if (std::optional<std::string> rtf = RtfTextOf(m)) {
        content.strRtf = std::move(*rtf);
        return;
    }
    // Also when a compressed RTF value gave nothing usable: the plain text is all there is.
    content.strText = m.pszBody.value_or("");
}

}  // namespace

bool ShownAsMail(const pst::DecodedItem& item) {
    // A meeting message is decoded with the appointment kind, so only its class tells it from a
    // calendar entry.
    return item.nItemKind == pst::ITEM_KIND_MAIL ||
           (item.nItemKind == pst::ITEM_KIND_APPOINTMENT && item.pMessage && item.pszMessageClass &&
            pst::IsMeetingMessageClass(*item.pszMessageClass));
}

ItemRowRecord MakeMailRow(const pst::DecodedItem& item, const PlacedItem& placed,
                          const MailPreviewRules& rules) {
    ItemRowRecord row;
    // Fixed rather than copied from the item, because a meeting message shown as mail has the
    // appointment kind.
    row.nKind = pst::ITEM_KIND_MAIL;
    row.item = placed.handle;
    row.lostAndFound = placed.lostAndFound;
    row.nAttachments = static_cast<std::uint32_t>(item.pAttachments.size());
    const pst::MessagePropertyRecord* m = item.pMessage.get();
    if (!m)
        return row;
    row.pszTo = toText(*m);
    row.pszFrom = fromText(*m);
    row.pszSubject = subjectOf(*m, rules);
    // Any value other than 2 gives '1', so low importance looks the same as normal.
    row.chImportance = m->nImportance == kImportanceHigh ? '2' : '1';
    // Bit 0 alone says read or unread; the other flags (attachments, unsent, ...) do not matter.
    row.chReadState = (static_cast<std::uint32_t>(m->nMessageFlags) & kMessageFlagRead) ? '1' : '0';
    row.ftTime = rowTime(*m);
    if (row.ftTime)
        row.pszText4 = TimeText(*row.ftTime);
    return row;
}

void BuildMailPreview(const pst::DecodedItem& item, const PlacedItem& placed,
                      const MailPreviewRules& rules, EngineSink& sink, JobCounters& counters) {
    const ItemRowRecord row = MakeMailRow(item, placed, rules);
    sink.MailItemDone(row);
    ItemDoneRecord done = ItemDoneOf(item, placed);
    // Taken from the row, so that a meeting message is reported as the mail its row shows.
    done.kind = row.nKind;
    done.subject = row.pszSubject;  // with the row's fallback to the conversation topic
    sink.ItemDone(done);
    if (!isSystemItem(item))
        CountListed(counters.mails, sink);
}

ItemContentRecord MakeMailContent(const pst::DecodedItem& item, const MailPreviewRules& rules,
                                  const pst::CodePageConverter& converter,
                                  TempAttachmentFiles* files) {
    ItemContentRecord content;
    // Without message properties the text fields stay empty, but the attachments are still written
    // and listed.
    if (const pst::MessagePropertyRecord* m = item.pMessage.get()) {
        content.strTo = toText(*m);
        content.strCc = m->pszDisplayCc.value_or("");
        content.strSubject = subjectOf(*m, rules).value_or("");
        fillBodies(*m, converter, content);
        content.strFrom = fromText(*m);
    }
    // Embedded messages written as files follow the same scan rules as the mail. The flag is the
    // inverse of the subject fallback: subjectFallsBackToTopic = false gives advanceRules = true.
    PreviewAttachmentList attachments = WritePreviewAttachments(
        item, files, {.advanceRules = !rules.subjectFallsBackToTopic, .converter = &converter});
    content.arrAttachmentNames = std::move(attachments.attachmentNames);
    content.arrAttachmentPaths.assign(attachments.attachmentFiles.begin(),
                                      attachments.attachmentFiles.end());
    return content;
}

void BuildMailPreview(const pst::DecodedItem& item, const MailPreviewRules& rules,
                      const pst::CodePageConverter& converter, TempAttachmentFiles* files,
                      EngineSink& sink) {
    sink.MailPreviewReady(MakeMailContent(item, rules, converter, files));
}

}  // namespace velmarq::engine
