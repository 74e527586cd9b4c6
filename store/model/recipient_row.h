// Recipient rows as a store keeps them, and the display lists (PR_DISPLAY_TO/CC/BCC) computed
// from them.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "store/model/property_map.h"

namespace velmarq::store {

enum class RecipientType : std::int32_t { Originator = 0, To = 1, Cc = 2, Bcc = 3 };

struct Recipient {
    Recipient() = default;
    Recipient(std::string name_, std::string address_, std::string addressType_ = {},
              RecipientType type_ = RecipientType::To)
        : name(std::move(name_)),
          address(std::move(address_)),
          addressType(std::move(addressType_)),
          type(type_) {}

    std::string name;
    std::string address;      // may be empty: a recipient known by name only
    std::string addressType;  // "SMTP" is taken when empty and there is an address
    RecipientType type = RecipientType::To;
    // The SMTP address of a recipient stored by another address type (an Exchange one): kept
    // beside the stored address, never in its place.
    std::string smtpAddress;
    std::string transmittableName;  // PR_TRANSMITABLE_DISPLAY_NAME, when stored
};

// PR_DISPLAY_NAME (the address when there is no name), PR_EMAIL_ADDRESS, PR_ADDRTYPE,
// PR_SMTP_ADDRESS (the one given, else the address of an SMTP one), PR_TRANSMITABLE_DISPLAY_NAME, a
// one-off PR_ENTRYID and PR_SEARCH_KEY (when there is an address), PR_RECIPIENT_TYPE, PR_ROWID,
// PR_OBJECT_TYPE, PR_DISPLAY_TYPE, PR_RECIPIENT_FLAGS. Throws StoreError (InvalidArgument) for a
// type outside 0 to 3.
PropertyMap makeRecipientRow(const Recipient& recipient, std::int32_t rowId);

bool hasRecipientsOfType(const std::vector<PropertyMap>& rows, RecipientType type);
// The display names of the rows of that type joined by "; ".
std::string displayList(const std::vector<PropertyMap>& rows, RecipientType type);

}  // namespace velmarq::store
