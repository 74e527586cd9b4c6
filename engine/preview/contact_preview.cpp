#include "engine/preview/contact_preview.h"

#include "engine/core/listed_row.h"
#include "engine/core/text_form.h"
#include "engine/preview/contact_lines.h"
#include "engine/preview/contact_preview_fields.h"

namespace velmarq::engine {
namespace {

// A name part that is stored but empty names nobody: the next one in precedence is taken.
const std::optional<std::string>& firstNamed(
    std::initializer_list<const std::optional<std::string>*> candidates) {
    static const std::optional<std::string> none;
    for (const std::optional<std::string>* c : candidates)
        if (*c && !(*c)->empty())
            return *c;
    return none;
}

void addLine(const ContactLine& line, const std::string& value, ContactsDetailsData& fields) {
    fields.strSecondLine += FormatText(line.lineForm, {value});
    StoreEmailSlot(fields, FormatText(line.shortForm, {value}));
}

}  // namespace

ContactsDetailsData MakeContactPreview(const pst::DecodedItem& item, bool ansiSource) {
    ContactsDetailsData fields;
    ClearContactPreviewFields(fields);
    if (const pst::ContactRecord* contact = item.pContact.get()) {
        for (const ContactLine* line : ContactLinesInOrder(ansiSource))
            if (const auto& value = contact->*(line->value))
                addLine(*line, *value, fields);
        // The contact's own copy of the display name is kept for 8-bit files only; the item's
        // serves the others.
        fields.strName =
            firstNamed({&contact->pszGivenName, &contact->pszSurname, &contact->pszDisplayName,
                        &item.pszDisplayName, &contact->pszFileUnder})
                .value_or("");
    }
    if (const auto subject = SubjectOf(item))
        addLine(ContactSubjectLine(), *subject, fields);
    return fields;
}

ContactsDetailsData BuildContactPreview(const pst::DecodedItem& item, const PlacedItem& placed,
                                        bool ansiSource, EngineSink& sink, JobCounters& counters) {
    ContactsDetailsData fields = MakeContactPreview(item, ansiSource);
    ReportContactsDetails(item, placed, fields, sink, counters);
    return fields;
}

}  // namespace velmarq::engine
