#include "store/model/recipient_row.h"

#include "store/model/entry_id.h"
#include "store/model/prop_tags.h"
#include "store/model/utf.h"

namespace velmarq::store {
namespace {

bool isType(const PropertyMap& row, RecipientType type) {
    const auto* value = row.getAs<std::int32_t>(PR_RECIPIENT_TYPE);
    return value && *value == static_cast<std::int32_t>(type);
}

}  // namespace

PropertyMap makeRecipientRow(const Recipient& recipient, std::int32_t rowId) {
    const auto type = static_cast<std::int32_t>(recipient.type);
    if (type < 0 || type > 3)
        throw StoreError(StoreErrorCode::InvalidArgument,
                         "recipient type " + std::to_string(type) + " is not 0 to 3");
    const std::string addressType = recipient.addressType.empty() && !recipient.address.empty()
                                        ? "SMTP"
                                        : recipient.addressType;
    const std::string& displayName = recipient.name.empty() ? recipient.address : recipient.name;
    PropertyMap row;
    row.set(PR_DISPLAY_NAME, displayName);
    if (!recipient.address.empty()) {
        row.set(PR_EMAIL_ADDRESS, recipient.address);
        row.set(PR_ADDRTYPE, addressType);
        if (utf::equalsIgnoreAsciiCase(addressType, "SMTP"))
            row.set(PR_SMTP_ADDRESS, recipient.address);
        row.set(PR_ENTRYID, makeOneOffEntryId(displayName, addressType, recipient.address));
        row.set(PR_SEARCH_KEY, makeSearchKey(addressType, recipient.address));
    } else if (!addressType.empty()) {
        row.set(PR_ADDRTYPE, addressType);
    }
    if (!recipient.smtpAddress.empty())
        row.set(PR_SMTP_ADDRESS, recipient.smtpAddress);
    if (!recipient.transmittableName.empty())
        row.set(PR_TRANSMITABLE_DISPLAY_NAME, recipient.transmittableName);
    row.set(PR_RECIPIENT_TYPE, type);
    row.set(PR_ROWID, rowId);
    row.set(PR_OBJECT_TYPE, MAPI_MAILUSER);
    row.set(PR_DISPLAY_TYPE, DT_MAILUSER);
    row.set(PR_RECIPIENT_FLAGS, recipSendable);
    return row;
}

bool hasRecipientsOfType(const std::vector<PropertyMap>& rows, RecipientType type) {
    for (const auto& row : rows)
        if (isType(row, type))
            return true;
    return false;
}

std::string displayList(const std::vector<PropertyMap>& rows, RecipientType type) {
    std::string list;
    for (const auto& row : rows) {
        if (!isType(row, type))
            continue;
        if (!list.empty())
            list += "; ";
        list += row.text(PR_DISPLAY_NAME);
    }
    return list;
}

}  // namespace velmarq::store
