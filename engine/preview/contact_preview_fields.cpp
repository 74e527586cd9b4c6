/*
 * Contact and distribution-list previews share these steps: clear the record, store detail lines
 * while the text grows, then file it. No count of used detail lines is kept; an empty string is
 * what marks one as free.
 */
#include "engine/preview/contact_preview_fields.h"

#include <algorithm>

#include "engine/core/listed_row.h"

namespace velmarq::engine {

void ClearContactPreviewFields(ContactsDetailsData& fields) {
    fields = ContactsDetailsData{};
}

void StoreEmailSlot(ContactsDetailsData& fields, std::string text) {
    // Storing an empty text leaves its slot free, so the next call fills the same one.
    const auto slot =
        std::ranges::find_if(fields.strDetails, [](const std::string& s) { return s.empty(); });
    if (slot != fields.strDetails.end())
        *slot = std::move(text);
}

void ReportContactsDetails(const pst::DecodedItem& item, const PlacedItem& placed,
                           const ContactsDetailsData& fields, EngineSink& sink,
                           JobCounters& counters) {
    if (!fields.strSecondLine.empty())
        SendListedRow(item, placed, fields.strSecondLine, fields, counters.contacts, sink);
}

}  // namespace velmarq::engine
