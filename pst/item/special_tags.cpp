#include "pst/item/special_tags.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "pst/item/item_kind.h"
#include "pst/item/one_off_entries.h"
#include "pst/ltp/name_to_id_map.h"
#include "pst/ltp/property_types.h"

namespace velmarq::pst {

namespace {

constexpr std::uint16_t PT_MV_STRING8 = 0x101E;
constexpr std::size_t kCategoriesMinSize = 13;
constexpr std::uint32_t kCategoriesMaxCount = 49;

bool isUtf16Type(std::uint16_t type) {
    return type == PT_UNICODE || type == PT_MV_UNICODE;
}
bool is8BitType(std::uint16_t type) {
    return type == PT_STRING8 || type == PT_MV_STRING8;
}

std::string textOf(const PropertyCell& cell, const DispatchState& st) {
    return CopyTextAsUtf8(cell.value, cell.type, st.settings.text);
}

// A multi-valued string value of a plausible size: a count of 1 to 49 and room for more than
// the count and one offset.
bool passesCategoriesTest(const PropertyCell& cell, const MessagePropertyRecord& message) {
    if (!hasValue(cell) || message.pbCategories || cell.value.size() < kCategoriesMinSize)
        return false;
    const std::uint32_t count = ZeroExtended32(cell.value);
    return count >= 1 && count <= kCategoriesMaxCount;
}

void ApplyMessageClass(const PropertyCell& cell, DispatchState& st) {
    if (st.classMet)
        return;
    if (!hasValue(cell)) {
        st.item.nItemKind = ITEM_KIND_OTHER;
        return;
    }
    st.item.pszMessageClass = textOf(cell, st);
    st.item.nItemKind = ClassifyMessageClass(*st.item.pszMessageClass, st.settings.associated);
    st.classMet = true;
}

void ApplyContainerClass(const PropertyCell& cell, DispatchState& st) {
    if (!hasValue(cell)) {
        st.item.nItemKind = ITEM_KIND_OTHER;
        return;
    }
    st.item.pszMessageClass = textOf(cell, st);
    st.item.nItemKind = ClassifyContainerClass(*st.item.pszMessageClass);
}

void ApplyDisplayName(const PropertyCell& cell, DispatchState& st) {
    if (st.attachment) {
        // An attachment's own name, which an OLE object or an embedded message may hold alone.
        if (hasValue(cell))
            st.attachment->pszDisplayName = textOf(cell, st);
        return;
    }
    ContactRecord& contact = ensure(st.item.pContact);
    if (st.settings.profile.itemTagsCreateMessage())
        ensure(st.item.pMessage);
    if (!hasValue(cell))
        return;
    st.item.pszDisplayName = textOf(cell, st);
    // A copy of its own: each record owns its text.
    if (st.settings.profile.copiesDisplayNameToContact())
        contact.pszDisplayName = st.item.pszDisplayName;
}

void ApplySubject(const PropertyCell& cell, DispatchState& st) {
    MessagePropertyRecord& message = ensure(st.item.pMessage);
    message.pSubject = hasValue(cell) ? DecodeSubject(cell.value, cell.type, st) : nullptr;
}

std::int32_t bodyLength(const PropertyCell& cell, const DispatchState& st) {
    const std::size_t size = cell.value.size();
    return static_cast<std::int32_t>(st.settings.profile.bodyLengthInCharacters() ? size / 2
                                                                                  : size);
}

void ApplyBody(const PropertyCell& cell, DispatchState& st) {
    MessagePropertyRecord& message = ensure(st.item.pMessage);
    message.bBodyIsFallback = false;
    message.cchBody = bodyLength(cell, st);
    if (hasValue(cell))
        message.pszBody = textOf(cell, st);
}

void ApplyBodyFallback(const PropertyCell& cell, DispatchState& st) {
    MessagePropertyRecord& message = ensure(st.item.pMessage);
    const bool missing =
        !message.pszBody || (st.settings.profile.bodyFallbackNeedsLength() && message.cchBody == 0);
    if (!missing)
        return;
    ApplyBody(cell, st);
    message.bBodyIsFallback = message.pszBody.has_value();
}

// The HTML body keeps its bytes and its own charset; the wrapper makes a fragment a document.
void ApplyHtml(const PropertyCell& cell, DispatchState& st) {
    MessagePropertyRecord& message = ensure(st.item.pMessage);
    if (!hasValue(cell))
        return;
    constexpr std::string_view open = "<HTML><BODY>", close = "</BODY></HTML>";
    std::vector<std::uint8_t> bytes(open.begin(), open.end());
    bytes.insert(bytes.end(), cell.value.begin(), cell.value.end());
    bytes.insert(bytes.end(), close.begin(), close.end());
    message.pszHtml = RawValue(bytes);
}

void ApplyRtfCompressed(const PropertyCell& cell, DispatchState& st) {
    MessagePropertyRecord& message = ensure(st.item.pMessage);
    message.cbRtfCompressed = static_cast<std::uint32_t>(cell.value.size());
    if (hasValue(cell))
        message.pbRtfCompressed = RawValue(cell.value);
}

void ApplyEmail1Address(const PropertyCell& cell, DispatchState& st) {
    ContactRecord& contact = ensure(st.item.pContact);
    if (!hasValue(cell))
        return;
    std::uint16_t type = cell.type;
    if (!isUtf16Type(type) && st.settings.profile.email1RawIsText())
        type = PT_STRING8;
    contact.pszEmail1Address = CopyTextAsUtf8(cell.value, type, st.settings.text);
}

// Content comes from 0x3701 alone. An object value (an embedded message, an OLE storage) keeps
// the bytes the reader gave for it; the node decoder decodes an embedded message itself.
void ApplyAttachData(const PropertyCell& cell, DispatchState& st) {
    AttachmentRecord& attachment = *st.attachment;
    if (cell.state == ValueState::NotRead) {
        attachment.cbData = 0;
        attachment.bDataNotRead = true;
        return;
    }
    attachment.cbData = static_cast<std::uint32_t>(cell.value.size());
    if (!hasValue(cell))
        return;
    // An object's cell is read again by the node decoder; other contents are not.
    if (st.rowGivenUp && cell.type != PT_OBJECT)
        attachment.pbData = RawValue(std::move(const_cast<PropertyCell&>(cell).value));
    else
        attachment.pbData = RawValue(cell.value);
}

void ApplyAppointmentCategories(const PropertyCell& cell, DispatchState& st) {
    AppointmentRecord& appointment = ensure(st.item.pAppointment);
    if (!hasValue(cell))
        return;
    if (st.settings.profile.testsAppointmentCategories() &&
        !passesCategoriesTest(cell, ensure(st.item.pMessage)))
        return;
    appointment.pbCategories = RawValue(cell.value);
}

void ApplyOneOffEntryList(const PropertyCell& cell, DispatchState& st) {
    OneOffMemberList& list = ensure(st.item.pOneOffMembers);
    if (hasValue(cell))
        ParseOneOffEntryList(cell.value, list, st.settings.text);
}

// The time cells are only noted here: which one wins is decided once the row is read.
void ApplyAppointmentTime(const PropertyCell& cell, DispatchState& st) {
    ensure(st.item.pAppointment);
    if (!hasValue(cell))
        return;
    const std::uint16_t tag = static_cast<std::uint16_t>(cell.id);
    (tag == 0x820D   ? st.start
     : tag == 0x820E ? st.end
     : tag == 0x8235 ? st.clipStart
                     : st.clipEnd) = &cell;
}

void ApplyRecurring(const PropertyCell& cell, DispatchState& st) {
    if (!hasValue(cell))
        return;
    const auto value = static_cast<std::int32_t>(ZeroExtended32(cell.value));
    ensure(st.item.pAppointment).nRecurring = value;
    st.recurring = value != 0;
}

void ApplyCreateContact(const PropertyCell&, DispatchState& st) {
    ensure(st.item.pContact);
}

void ApplyCreateTask(const PropertyCell&, DispatchState& st) {
    if (st.settings.profile.knowsTaskMarker())
        ensure(st.item.pTask);
}

constexpr SpecialTag kSpecialTags[] = {
    {0x001A, RulePass::Item, "ApplyMessageClass", ApplyMessageClass},
    {0x0037, RulePass::Item, "ApplySubject", ApplySubject},
    {0x1000, RulePass::Item, "ApplyBody", ApplyBody},
    {0x1009, RulePass::Item, "ApplyRtfCompressed", ApplyRtfCompressed},
    {0x1013, RulePass::Item, "ApplyHtml", ApplyHtml},
    {0x3001, RulePass::Both, "ApplyDisplayName", ApplyDisplayName},
    {0x3003, RulePass::Item, "ApplyEmail1Address", ApplyEmail1Address},
    {0x3613, RulePass::Item, "ApplyContainerClass", ApplyContainerClass},
    {0x3701, RulePass::Attachment, "ApplyAttachData", ApplyAttachData},
    {0x6619, RulePass::Item, "ApplyBodyFallback", ApplyBodyFallback},
    {0x8044, RulePass::Item, "ApplyCreateContact", ApplyCreateContact},
    {0x8054, RulePass::Item, "ApplyOneOffEntryList", ApplyOneOffEntryList},
    {0x8085, RulePass::Item, "ApplyAppointmentCategories", ApplyAppointmentCategories},
    {0x8112, RulePass::Item, "ApplyCreateTask", ApplyCreateTask},
    {0x820D, RulePass::Item, "ApplyAppointmentTime", ApplyAppointmentTime},
    {0x820E, RulePass::Item, "ApplyAppointmentTime", ApplyAppointmentTime},
    {0x8223, RulePass::Item, "ApplyRecurring", ApplyRecurring},
    {0x8235, RulePass::Item, "ApplyAppointmentTime", ApplyAppointmentTime},
    {0x8236, RulePass::Item, "ApplyAppointmentTime", ApplyAppointmentTime},
};

constexpr std::array<std::uint16_t, 24> kCategoriesCandidates = {
    0x800E, 0x800F, 0x8010, 0x8015, 0x8016, 0x8019, 0x801D, 0x801E, 0x801F, 0x8021, 0x8022, 0x8024,
    0x8026, 0x8029, 0x803B, 0x8043, 0x8047, 0x804A, 0x804C, 0x8066, 0x8069, 0x806F, 0x8097, 0x809D};

}  // namespace

std::span<const SpecialTag> specialTags() {
    return kSpecialTags;
}

bool isCategoriesCandidate(std::uint16_t storedId) {
    return std::find(kCategoriesCandidates.begin(), kCategoriesCandidates.end(), storedId) !=
           kCategoriesCandidates.end();
}

bool isKeywords(const PropertyCell& cell) {
    return cell.named && cell.named->kind == NamedKind::String && cell.named->name == "Keywords";
}

void ApplyCategoriesCandidate(const PropertyCell& cell, DispatchState& st) {
    MessagePropertyRecord& message = ensure(st.item.pMessage);
    if (passesCategoriesTest(cell, message))
        message.pbCategories = RawValue(cell.value);
}

void ResolveAppointmentTimes(DispatchState& st) {
    if (!st.item.pAppointment)
        return;
    AppointmentRecord& a = *st.item.pAppointment;
    if (const PropertyCell* start = st.start ? st.start : st.clipStart)
        a.pftStart = RawValue(start->value);
    if (const PropertyCell* end = st.end ? st.end : st.clipEnd)
        a.pftEnd = RawValue(end->value);
    if (st.recurring) {
        if (st.clipStart)
            a.pftClipStart = RawValue(st.clipStart->value);
        if (st.clipEnd)
            a.pftClipEnd = RawValue(st.clipEnd->value);
    }
}

std::unique_ptr<SubjectRecord> DecodeSubject(std::span<const std::uint8_t> value,
                                             std::uint16_t type, const DispatchState& st) {
    if (value.empty())
        return nullptr;
    const bool units =
        isUtf16Type(type) || (!is8BitType(type) && st.settings.profile.subjectInUnits());
    const std::size_t unit = units ? 2 : 1;
    const std::uint32_t first = units ? ZeroExtended16(value) : value[0];
    auto subject = std::make_unique<SubjectRecord>();
    std::span<const std::uint8_t> text = value;
    if (first != 0 && first < 0x20) {
        // A marker and the prefix length stand before the text: nothing else is a marker.
        if (value.size() < 2 * unit)
            return nullptr;
        subject->nMarker = static_cast<std::int32_t>(first);
        subject->nPrefixLength = value[unit];
        text = value.subspan(2 * unit);
    }
    subject->pszText = CopyTextAsUtf8(text, type, st.settings.text);
    return subject;
}

}  // namespace velmarq::pst
