#include "engine/write/stored_values.h"

#include <array>
#include <vector>

#include "engine/write/property_rows.h"

namespace velmarq::engine {
namespace {

using M = pst::MessagePropertyRecord;
using I = pst::DecodedItem;

template <class Record>
PropertyRow<Record> text(const char* what, std::optional<std::string> Record::*field,
                         std::uint16_t id) {
    return {what, nullptr, FromText(field), FixedTag(store::makeTag(id, store::PT_UNICODE))};
}
template <class Record>
PropertyRow<Record> instant(const char* what, std::optional<pst::RawValue> Record::*field,
                            std::uint16_t id) {
    return {what, nullptr, FromInstant(field), FixedTag(store::makeTag(id, store::PT_SYSTIME))};
}
template <class Record, class Field>
PropertyRow<Record> integer(const char* what, Field Record::*field, std::uint16_t id,
                            std::int32_t low) {
    return {what, nullptr, FromInteger(field, low), FixedTag(store::makeTag(id, store::PT_LONG))};
}

// Search keys and the display lists are left to the store, which makes them from what it holds.
const std::vector<PropertyRow<M>>& messageRows() {
    constexpr std::int32_t kAny = std::numeric_limits<std::int32_t>::min();
    static const std::vector<PropertyRow<M>> rows{
        text("sender name", &M::pszSenderName, 0x0C1A),
        text("sender address type", &M::pszSenderAddrType, 0x0C1E),
        text("sender address", &M::pszSenderEmailAddress, 0x0C1F),
        text("sent-representing name", &M::pszSentRepresentingName, 0x0042),
        text("sent-representing address type", &M::pszSentRepresentingAddrType, 0x0064),
        text("sent-representing address", &M::pszSentRepresentingEmailAddress, 0x0065),
        text("sender SMTP address", &M::pszSenderSmtpAddress, 0x5D01),
        text("sent-representing SMTP address", &M::pszSentRepresentingSmtpAddress, 0x5D02),
        text("received-by name", &M::pszReceivedByName, 0x0040),
        text("received-by address type", &M::pszReceivedByAddrType, 0x0075),
        text("received-by address", &M::pszReceivedByEmailAddress, 0x0076),
        text("received-representing name", &M::pszRcvdRepresentingName, 0x0044),
        text("received-representing address type", &M::pszRcvdRepresentingAddrType, 0x0077),
        text("received-representing address", &M::pszRcvdRepresentingEmailAddress, 0x0078),
        text("reply recipient names", &M::pszReplyRecipientNames, 0x0050),
        text("internet message id", &M::pszInternetMessageId, 0x1035),
        text("in-reply-to id", &M::pszInReplyToId, 0x1042),
        text("original message id", &M::pszOriginalMessageId, 0x1046),
        text("transport message headers", &M::pszTransportMessageHeaders, 0x007D),
        text("conversation topic", &M::pszConversationTopic, 0x0070),
        {"conversation index", nullptr, FromBytes(&M::pbConversationIndex),
         FixedTag(store::makeTag(0x0071, store::PT_BINARY))},
        instant("client submit time", &M::pftClientSubmitTime, 0x0039),
        instant("delivery time", &M::pftMessageDeliveryTime, 0x0E06),
        instant("report time", &M::pftReportTime, 0x0032),
        instant("original submit time", &M::pftOriginalSubmitTime, 0x004E),
        instant("start date", &M::pftStartDate, 0x0060),
        instant("end date", &M::pftEndDate, 0x0061),
        text("original subject", &M::pszOriginalSubject, 0x0049),
        text("original display bcc", &M::pszOriginalDisplayBcc, 0x0072),
        text("original display cc", &M::pszOriginalDisplayCc, 0x0073),
        text("original display to", &M::pszOriginalDisplayTo, 0x0074),
        integer("importance", &M::nImportance, 0x0017, 0),
        integer("sensitivity", &M::nSensitivity, 0x0036, 0),
        integer("priority", &M::nPriority, 0x0026, kAny),
        integer("flag status", &M::nFlagStatus, 0x1090, 1),
        integer("icon index", &M::nIconIndex, 0x1080, kAny),
    };
    return rows;
}

const std::vector<PropertyRow<I>>& itemRows() {
    static const std::vector<PropertyRow<I>> rows{
        text("display name", &I::pszDisplayName, 0x3001),
        text("comment", &I::pszComment, 0x3004),
        instant("creation time", &I::pftCreationTime, 0x3007),
        instant("last modification time", &I::pftLastModificationTime, 0x3008),
    };
    return rows;
}

template <class Record>
void appendIds(std::vector<std::uint16_t>& ids, const std::vector<PropertyRow<Record>>& rows) {
    for (const PropertyRow<Record>& row : rows)
        ids.push_back(store::tagId(row.target.tag));
}

}  // namespace

void PutStoredValues(ItemWrite& write) {
    if (const M* m = write.item.pMessage.get())
        RunPropertyRows<M>(write, *m, messageRows());
    RunPropertyRows<I>(write, write.item, itemRows());
}

std::span<const std::uint16_t> StoredValueIds() {
    static const std::vector<std::uint16_t> ids = [] {
        std::vector<std::uint16_t> out;
        appendIds(out, messageRows());
        appendIds(out, itemRows());
        return out;
    }();
    return ids;
}

}  // namespace velmarq::engine
