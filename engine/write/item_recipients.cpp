/*
 * Turns the stored recipient rows into recipients of the new item, and falls back to a stored
 * display list where that gave none. AddStoredRecipients has to run first: the result it returns
 * tells PutDisplayList which types already took a row.
 */
#include "engine/write/item_recipients.h"

namespace velmarq::engine {
namespace {

bool hasText(const std::optional<std::string>& text) {
    return text && !text->empty();
}

// The stored address and type as stored, and an SMTP address beside them; a row with only an
// SMTP address is an SMTP recipient.
void putAddresses(store::Recipient& recipient, const pst::RecipientRecord& row) {
    recipient.address = row.pszEmailAddress.value_or(std::string());
    recipient.addressType = row.pszAddressType.value_or(std::string());
    const std::string smtp = row.pszSmtpAddress.value_or(std::string());
    // Runs after the stored values are copied, so a row with an empty address but a type of its
    // own still ends up with the type SMTP. A row with both addresses keeps its stored one, with
    // the SMTP one beside it.
    if (recipient.address.empty() && !smtp.empty()) {
        recipient.address = smtp;
        recipient.addressType = "SMTP";
    }
    recipient.smtpAddress = smtp;
}

store::ItemProperty displayPropertyOf(store::RecipientType type) {
    switch (type) {
        case store::RecipientType::Cc:
            return store::ItemProperty::CC;
        case store::RecipientType::Bcc:
            return store::ItemProperty::BCC;
        default:
            return store::ItemProperty::To;
    }
}

}  // namespace

RecipientsAdded AddStoredRecipients(ItemWrite& write) {
    RecipientsAdded added;
    for (const pst::RecipientRecord& row : write.item.pRecipients) {
        const std::int32_t type = row.nRecipientType;
        // This range also keeps the index into ofType inside its four slots; slot 0 stays false.
        if (type < 1 || type > 3)
            continue;
        store::Recipient recipient;
        recipient.name = row.pszDisplayName.value_or(std::string());
        // The store takes an empty address type as SMTP when there is an address.
        putAddresses(recipient, row);
        // Tested after putAddresses, so a row with nothing but an SMTP address is kept.
        if (recipient.name.empty() && recipient.address.empty())
            continue;
        recipient.transmittableName = row.pszTransmittableDisplayName.value_or(std::string());
        recipient.type = static_cast<store::RecipientType>(type);
        const std::string what =
            "recipient " + (recipient.name.empty() ? recipient.address : recipient.name);
        // The type is marked only when the store took the row. If all three Cc rows are refused,
        // Cc stays unmarked and its display list can still be put.
        if (write.guarded(what, [&] { write.target->recipients().add(recipient); }))
            added.ofType[static_cast<std::size_t>(type)] = true;
    }
    return added;
}

void PutDisplayList(ItemWrite& write, const RecipientsAdded& added, store::RecipientType type,
                    const std::optional<std::string>& text) {
    // An empty list text counts as none.
    if (!hasText(text) || added.any(type))
        return;
    const store::ItemProperty property = displayPropertyOf(type);
    write.guarded(store::itemPropertyRow(property).name,
                  [&] { write.target->set(property, *text); });
}

}  // namespace velmarq::engine
