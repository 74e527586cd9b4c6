/*
 * Turns a distribution list into the contact view's record and files it. The subject gives the
 * name and the heading, then each member appends its lines to the preview text and may take one
 * detail slot. Filing is skipped when that text is empty, so a list with neither a subject nor any
 * member text is returned to the caller but never reported.
 */
#include "engine/preview/dist_list_preview.h"

#include "engine/core/listed_row.h"
#include "engine/core/text_form.h"
#include "engine/preview/contact_preview_fields.h"

namespace velmarq::engine {
namespace {

constexpr std::string_view kHeading = " %s %s\r\n\r\n";
constexpr std::string_view kListName = "Distribution List Name :";
constexpr std::string_view kMemberName = "  Name : %s\r\n";
constexpr std::string_view kMemberAddress = "  Email Address : %s\r\n";
constexpr std::string_view kMemberMethod = "  Method : %s\r\n";
constexpr std::string_view kSlot = "%s : %s";

bool hasText(const std::optional<std::string>& s) {
    return s && !s->empty();
}

void addLineIf(std::string_view form, const std::optional<std::string>& value, std::string& text) {
    if (hasText(value))
        text += FormatText(form, {*value});
}

// The text takes whichever values a member has, while a detail slot needs both name and address. A
// member with only the name "Ann" adds "  Name : Ann" to the text and uses no slot.
void addMember(const pst::OneOffMember& m, ContactsDetailsData& fields) {
    addLineIf(kMemberName, m.pszDisplayName, fields.strSecondLine);
    addLineIf(kMemberAddress, m.pszEmailAddress, fields.strSecondLine);
    addLineIf(kMemberMethod, m.pszAddressType, fields.strSecondLine);
    if (hasText(m.pszDisplayName) && hasText(m.pszEmailAddress))
        StoreEmailSlot(fields, FormatText(kSlot, {*m.pszDisplayName, *m.pszEmailAddress}));
}

}  // namespace

ContactsDetailsData MakeDistListPreview(const pst::DecodedItem& item) {
    ContactsDetailsData fields;
    ClearContactPreviewFields(fields);
    // Only lists come here: the mark does not wait for a message record.
    fields.bIsDistList = 1;
    if (const auto subject = SubjectOf(item)) {
        fields.strSecondLine += FormatText(kHeading, {kListName, *subject});
        fields.strName = *subject;
    }
    // A list can hold members in both forms; each form is listed, UTF-16 entries first.
    if (const pst::OneOffMemberList* members = item.pOneOffMembers.get()) {
        // UTF-16 members also get first claim on the seven slots. With five of them and four 8-bit
        // members, all complete, the last two 8-bit members appear in the text only.
        for (const pst::OneOffMember& m : members->wideMembers)
            addMember(m, fields);
        for (const pst::OneOffMember& m : members->ansiMembers)
            addMember(m, fields);
    }
    return fields;
}

ContactsDetailsData BuildDistListPreview(const pst::DecodedItem& item, const PlacedItem& placed,
                                         EngineSink& sink, JobCounters& counters) {
    ContactsDetailsData fields = MakeDistListPreview(item);
    ReportContactsDetails(item, placed, fields, sink, counters);
    return fields;
}

}  // namespace velmarq::engine
