/*
 * Fills an item from one decoded mail and, for a folder of the new store, also creates, saves and
 * reports it. PutMailSteps does the filling alone, so it can serve a target created elsewhere.
 * Most values come from the message record; a mail without one gets a fixed subject, yet its
 * attachments and stored recipients are still written. Failed creation, flags or save ends the
 * mail without a report, while a failed guarded put loses only that value.
 */
#include "engine/write/mail_writer.h"

#include <limits>
#include <string_view>

#include "engine/write/item_attachments.h"
#include "engine/write/item_bodies.h"
#include "engine/write/item_recipients.h"
#include "engine/write/kind_writers.h"
#include "engine/write/linked_strings.h"
#include "engine/write/message_parts.h"
#include "engine/write/stored_values.h"

namespace velmarq::engine {
namespace {

constexpr std::string_view kDefaultClass = "IPM.Note";
constexpr std::string_view kNoSubject = "Unknown";
constexpr std::int32_t kImportanceHigh = 2;
constexpr std::int32_t kFlagStatusHighest = 2;  // higher values are damage: written as 0
constexpr std::uint32_t kFlagRead = 0x1;

// A stored subject wins even when its text is empty; the topic steps in only when no subject text
// is stored at all.
std::optional<std::string> mailSubject(const pst::MessagePropertyRecord& m, bool topicAsSubject) {
    if (m.pSubject && m.pSubject->pszText)
        return m.pSubject->pszText;
    if (topicAsSubject)
        return m.pszConversationTopic;
    return std::nullopt;
}

void putPropertyMap(ItemWrite& write, const pst::MessagePropertyRecord& m,
                    const MailStepOptions& options) {
    store::IMailItem& target = *write.target;
    if (std::optional<std::string> subject = mailSubject(m, options.topicAsSubject))
        write.guarded("subject", [&] { target.set(store::ItemProperty::Subject, *subject); });
    // Mail keeps any stored importance, however high.
    PutImportance(write, std::numeric_limits<std::int32_t>::max());
    if (const auto status = StoredInt(m.nFlagStatus)) {
        // Out-of-range values are reset, not clamped as importance is: 2 stays 2, but 3 becomes 0.
        const std::int32_t value = *status > kFlagStatusHighest ? 0 : *status;
        write.guarded("flag status", [&] { target.set(store::ItemProperty::FlagStatus, value); });
    }
    PutMessageTimes(write, TimesOf(m));
    PutBodies(write, {.rtfOnlyWithoutHtml = true});
    PutKeywords(write, m.pbCategories, kMostKeywords);
    PutLinkedContacts(write, kMostLinkedContacts);
}

void putRecipients(ItemWrite& write) {
    // Recipients come before the display lists, because each list is put with regard to what was
    // added here.
    const RecipientsAdded added = AddStoredRecipients(write);
    const pst::MessagePropertyRecord* m = write.item.pMessage.get();
    if (!m)
        return;
    PutDisplayList(write, added, store::RecipientType::To, DisplayToOf(*m));
    PutDisplayList(write, added, store::RecipientType::Cc, m->pszDisplayCc);
    PutDisplayList(write, added, store::RecipientType::Bcc, m->pszDisplayBcc);
}

}  // namespace

// Builds the row from the decoded record, not from the target, so it shows stored values even
// where a put failed. The attachment count and save result are read from the write state, so call
// it only after the save.
ItemRowRecord MakeWrittenMailRow(const ItemWrite& write) {
    ItemRowRecord row;
    row.nKind = pst::ITEM_KIND_MAIL;
    row.item = write.handle;
    row.nAttachments = write.attachmentsAdded;
    row.save = write.result();
    const pst::MessagePropertyRecord* m = write.item.pMessage.get();
    // Without a message record the sender, recipients, time and state fields keep their defaults.
    if (!m) {
        row.pszSubject = std::string(kNoSubject);
        return row;
    }
    const Sender sender = SenderOf(*m);
    row.pszFrom = sender.name ? *sender.name : sender.address.value_or(std::string());
    row.pszTo = DisplayToOf(*m).value_or(std::string());
    // Must follow the same topic rule that WriteMailItem passes to PutMailSteps, or the reported
    // subject would differ from the one written.
    row.pszSubject = mailSubject(*m, !write.writing.rules.advanceRules);
    // Only exactly 2 shows as high: a stored 5 is kept on the item but appears here as '1'.
    row.chImportance = StoredInt(m->nImportance) == kImportanceHigh ? '2' : '1';
    row.chReadState =
        (static_cast<std::uint32_t>(MessageFlagsOf(write.item)) & kFlagRead) ? '1' : '0';
    // Stays empty for a mail that has only a delivery time, and then no time text is made either.
    row.ftTime = TimesOf(*m).row;
    if (row.ftTime)
        row.pszText4 = TimeText(*row.ftTime);
    return row;
}

// Needs write.target and does not save. Only the flags can make it return false; later failures of
// guarded steps are collected in what was left out.
bool PutMailSteps(ItemWrite& write, const MailStepOptions& options) {
    if (!PutMessageFlags(write))
        return false;
    PutStoredValues(write);
    const pst::MessagePropertyRecord* m = write.item.pMessage.get();
    if (m)
        putPropertyMap(write, *m, options);
    else
        write.guarded("subject", [&] {
            write.target->set(store::ItemProperty::Subject, std::string(kNoSubject));
        });
    WriteAttachments(write);
    AttachStagedItems(write);
    if (m)
        PutSender(write, *m);
    putRecipients(write);
    return true;
}

void WriteMailItem(ItemWrite& write, store::IMailFolder& folder) {
    // The chain stops at the first failure, so nothing is put on an item that was not created and
    // nothing is saved without its flags.
    if (!CreateItem(write, folder, ClassOf(write.item, kDefaultClass)) ||
        !PutMailSteps(write, {.topicAsSubject = !write.writing.rules.advanceRules}) ||
        !SaveItem(write))
        return;
    // Made once and used for both reports, so they name the same subject, including the "Unknown"
    // of a mail without a message record.
    const ItemRowRecord row = MakeWrittenMailRow(write);
    write.writing.sink.MailItemDone(row);
    SendItemDone(write, row.pszSubject);
}

}  // namespace velmarq::engine
