/*
 * Writes an item's recipients from its stored rows, with the display texts as a fallback.
 * AddStoredRecipients has to run first: the flags it returns tell PutDisplayList which recipient
 * types already have a real entry and need no text.
 */
#include "engine/item_recipients.h"

namespace velmarq::engine {
namespace {

bool hasText(const std::optional<std::string>& text) {
    return text && !text->empty();
}

// The SMTP address is preferred; without one the row's other address is used, and the result is
// empty when both are missing.
std::string addressOf(const pst::RecipientRecord& row) {
    if (hasText(row.pszSmtpAddress))
        return *row.pszSmtpAddress;
    return row.pszEmailAddress.value_or(std::string());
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
        // Only 1 to 3 pass, because the value is later cast to the store's type and used as an
        // index into ofType. A row of type 0 or 4 is skipped without a report.
        if (type < 1 || type > 3)
            continue;
        store::Recipient recipient;
        recipient.name = row.pszDisplayName.value_or(std::string());
        recipient.address = addressOf(row);
        if (recipient.name.empty() && recipient.address.empty())
            continue;
        // The store takes an empty address type as SMTP when there is an address.
        recipient.addressType = row.pszAddressType.value_or(std::string());
        recipient.type = static_cast<store::RecipientType>(type);
        const std::string what =
            "recipient " + (recipient.name.empty() ? recipient.address : recipient.name);
        // The flag is set only when the store took the recipient, so a type whose rows all failed
        // can still get its display text.
        if (write.guarded(what, [&] { write.target->recipients().add(recipient); }))
            added.ofType[static_cast<std::size_t>(type)] = true;
    }
    return added;
}

void PutDisplayList(ItemWrite& write, const RecipientsAdded& added, store::RecipientType type,
                    const std::optional<std::string>& text) {
    // One added recipient of the type is enough to drop the text, even when other rows of that
    // type failed.
    if (!hasText(text) || added.any(type))
        return;
    const store::ItemProperty property = displayPropertyOf(type);
    write.guarded(store::itemPropertyRow(property).name,
                  [&] { write.target->set(property, *text); });
}

}  // namespace velmarq::engine
