// The contact view's record as the contact and distribution-list previews fill and file it.
#pragma once

#include <string>

#include "engine/core/engine_records.h"
#include "engine/core/engine_sink.h"
#include "engine/core/job_control.h"
#include "engine/preview/item_listing.h"
#include "pst/item/decoded_item.h"

namespace velmarq::engine {

// Not a distribution list, and all nine texts empty.
void ClearContactPreviewFields(ContactsDetailsData& fields);

// Puts the text into the first empty detail line; once all seven hold text it is dropped.
void StoreEmailSlot(ContactsDetailsData& fields, std::string text);

// Files the record as a row of the contact view (ItemDone, the row with the record, the contacts
// counter, ItemCounters); a record whose preview text is empty is not filed.
void ReportContactsDetails(const pst::DecodedItem& item, const PlacedItem& placed,
                           const ContactsDetailsData& fields, EngineSink& sink,
                           JobCounters& counters);

}  // namespace velmarq::engine
