// The dispatcher: one decoded property row (a property context, or one attachment-table row or
// attachment object) into the fields of a DecodedItem. Unknown properties are dropped.
#pragma once

#include "pst/item/decode_profile.h"
#include "pst/item/decoded_item.h"
#include "pst/item/text_copy.h"
#include "pst/ltp/property_row.h"

namespace velmarq::pst {

struct ParseSettings {
    DecodeProfile profile;
    bool associated = false;  // a folder's hidden contents (node type 0x08): never mail
    TextContext text;
};

// With currentAttachment null the row is the item's own context and attachment tags are
// ignored; otherwise only attachment tags are stored, into that attachment, so that an
// attachment's times, class or other properties never replace the message's.
//
// Properties from 0x8000 up are dispatched by the numeric name the name-to-id map gives them;
// ids the map does not resolve are only tried as categories. A string-named property is
// dispatched only when it is "Keywords", the categories.
void ParsePropertyContext(const PropertyRow& row, DecodedItem& item,
                          AttachmentRecord* currentAttachment, const ParseSettings& settings);
// The same for a row the caller no longer needs as it was: large values move out of it.
void ParsePropertyContextTaking(PropertyRow& row, DecodedItem& item,
                                AttachmentRecord* currentAttachment, const ParseSettings& settings);

// One recipient-table row into a recipient record.
void ParseRecipientRow(const PropertyRow& row, RecipientRecord& recipient, const TextContext& text);

}  // namespace velmarq::pst
