// The typed properties of an item (Subject, Body, HTMLBody ...) and the one table that maps each
// to the message: the property it lands on and the rule that derives further properties.
#pragma once

#include <cstdint>
#include <span>

#include "store/model/property_target.h"

namespace velmarq::store {

enum class ItemProperty : std::uint8_t {
    Subject,
    Body,
    HTMLBody,
    InternetCodepage,
    RTFBody,
    To,
    CC,
    BCC,
    SenderName,
    Importance,
    FlagStatus,
    ReminderPlaySound,
    ReminderSet,
    ReminderSoundFile,
    ReminderTime,
    BillingInformation,
    Mileage,
    MessageClass,
    PerAttachmentFlag,
};

enum class PropertyRule : std::uint8_t {
    Plain,        // the value goes to the target as it is
    Subject,      // also PR_SUBJECT_PREFIX and PR_NORMALIZED_SUBJECT
    Body,         // read back as text derived from the HTML body when there is no plain body
    Html,         // text in, bytes out in the item's code page (encodeHtmlBody)
    CodePage,     // re-encodes an HTML body already put
    Rtf,          // RTF text in, the compressed PR_RTF_COMPRESSED form out, PR_RTF_IN_SYNC
    DisplayList,  // kept only while the item has no recipient rows of that type
    SenderName,   // read back from the sent-representing name when there is no sender name
    Ignored,      // accepted and dropped: the per-attachment flag has no meaning we know of
};

struct ItemPropertyRow {
    ItemProperty property;
    const char* name;    // the role's name, for records and messages
    PropType valueType;  // what a put takes
    PropertyTarget target;
    PropertyRule rule;
};

const ItemPropertyRow& itemPropertyRow(ItemProperty property);
std::span<const ItemPropertyRow> itemPropertyRows();
// The row of a fixed tag whose puts follow a rule other than Plain (so that a put of
// 0x0037001E through the fields derives the normalized subject as Subject does), or null.
const ItemPropertyRow* ruledRowForTag(PropTag tag);

}  // namespace velmarq::store
