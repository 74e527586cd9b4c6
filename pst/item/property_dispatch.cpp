#include "pst/item/property_dispatch.h"

#include <algorithm>
#include <vector>

#include "pst/item/field_rules.h"
#include "pst/item/special_tags.h"
#include "pst/ltp/name_to_id_map.h"

namespace velmarq::pst {

namespace {

enum class Target : std::uint8_t {
    Item,
    Message,
    StoreFolder,
    Contact,
    Appointment,
    Journal,
    Note,
    Task,
    Attachment,
    Special,
};

struct Route {
    std::uint16_t tag;
    Target target;
    std::uint16_t index;  // into the target's rule table
};

template <class R, std::size_t N>
void addRoutes(std::vector<Route>& out, const FieldRule<R> (&rules)[N], Target target) {
    for (std::size_t i = 0; i < N; ++i)
        if (!(rules[i].flags & kNamedRuleOnly))
            out.push_back({rules[i].tag, target, static_cast<std::uint16_t>(i)});
}

std::vector<Route> buildRoutes() {
    std::vector<Route> out;
    addRoutes(out, kItemRules, Target::Item);
    addRoutes(out, kMessageRules, Target::Message);
    addRoutes(out, kStoreFolderRules, Target::StoreFolder);
    addRoutes(out, kContactRules, Target::Contact);
    addRoutes(out, kAppointmentRules, Target::Appointment);
    addRoutes(out, kJournalRules, Target::Journal);
    addRoutes(out, kStickyNoteRules, Target::Note);
    addRoutes(out, kTaskRules, Target::Task);
    addRoutes(out, kAttachmentRules, Target::Attachment);
    const auto specials = specialTags();
    for (std::size_t i = 0; i < specials.size(); ++i)
        out.push_back({specials[i].tag, Target::Special, static_cast<std::uint16_t>(i)});
    std::sort(out.begin(), out.end(), [](const Route& a, const Route& b) { return a.tag < b.tag; });
    return out;
}

const std::vector<Route>& routes() {
    static const std::vector<Route> table = buildRoutes();
    return table;
}

const Route* findRoute(std::uint16_t tag) {
    const auto& table = routes();
    auto it = std::lower_bound(table.begin(), table.end(), tag,
                               [](const Route& r, std::uint16_t t) { return r.tag < t; });
    return it != table.end() && it->tag == tag ? &*it : nullptr;
}

std::int32_t convertInteger(Conv conv, std::span<const std::uint8_t> value) {
    switch (conv) {
        case Conv::Low16:
            return ZeroExtended16(value);
        case Conv::Flag16:
            return ZeroExtended16(value) != 0 ? 1 : 0;
        default:
            return static_cast<std::int32_t>(ZeroExtended32(value));
    }
}

template <class R>
struct FieldStore {
    const FieldRule<R>& rule;
    R& record;
    const PropertyCell& cell;
    const TextContext& text;

    void operator()(std::optional<std::string> R::*member) const {
        auto& field = record.*member;
        if (!(rule.flags & kFirstWins) || !field)
            field = CopyTextAsUtf8(cell.value, cell.type, text);
    }
    void operator()(std::optional<RawValue> R::*member) const {
        auto& field = record.*member;
        if (!(rule.flags & kFirstWins) || !field)
            field = RawValue(cell.value);
    }
    void operator()(std::int32_t R::*member) const {
        record.*member = convertInteger(rule.conv, cell.value);
    }
    void operator()(std::uint32_t R::*member) const {
        record.*member = static_cast<std::uint32_t>(convertInteger(rule.conv, cell.value));
    }
    void operator()(std::optional<std::int32_t> R::*member) const {
        auto& field = record.*member;
        if (!(rule.flags & kFirstWins) || !field)
            field = convertInteger(rule.conv, cell.value);
    }
};

void zeroField(auto& record, const auto& field) {
    std::visit(
        [&](auto member) {
            using T = std::remove_reference_t<decltype(record.*member)>;
            if constexpr (std::is_integral_v<T> || std::is_same_v<T, std::optional<std::int32_t>>)
                record.*member = 0;
        },
        field);
}

// The one piece of code every plain rule goes through. `slot` makes the record on need.
template <class R, class GetRecord>
void applyRule(const FieldRule<R>& rule, GetRecord&& slot, const PropertyCell& cell,
               DispatchState& st) {
    const DecodeProfile& profile = st.settings.profile;
    if ((rule.flags & kOnlyWithValue) && !hasValue(cell))
        return;
    if ((rule.flags & kNormalScanOnly) && !profile.readsInternetCodepage())
        return;
    R& record = slot();
    if ((rule.flags & kCreatesMessage) ||
        ((rule.flags & kUnicodeCreatesMessage) && profile.itemTagsCreateMessage()))
        ensure(st.item.pMessage);
    if (!hasValue(cell)) {
        if (rule.flags & kZeroWithoutValue)
            zeroField(record, rule.field);
        return;
    }
    std::visit(FieldStore<R>{rule, record, cell, st.settings.text}, rule.field);
}

void applyRoute(const Route& route, const PropertyCell& cell, DispatchState& st) {
    DecodedItem& item = st.item;
    const auto i = route.index;
    switch (route.target) {
        case Target::Item:
            return applyRule(
                kItemRules[i], [&]() -> DecodedItem& { return item; }, cell, st);
        case Target::Message:
            return applyRule(
                kMessageRules[i], [&]() -> auto& { return ensure(item.pMessage); }, cell, st);
        case Target::StoreFolder:
            return applyRule(
                kStoreFolderRules[i], [&]() -> auto& { return ensure(item.pStoreFolder); }, cell,
                st);
        case Target::Contact:
            return applyRule(
                kContactRules[i], [&]() -> auto& { return ensure(item.pContact); }, cell, st);
        case Target::Appointment:
            return applyRule(
                kAppointmentRules[i], [&]() -> auto& { return ensure(item.pAppointment); }, cell,
                st);
        case Target::Journal:
            return applyRule(
                kJournalRules[i], [&]() -> auto& { return ensure(item.pJournal); }, cell, st);
        case Target::Note:
            return applyRule(
                kStickyNoteRules[i], [&]() -> auto& { return ensure(item.pNote); }, cell, st);
        case Target::Task:
            return applyRule(
                kTaskRules[i], [&]() -> auto& { return ensure(item.pTask); }, cell, st);
        case Target::Attachment:
            return applyRule(
                kAttachmentRules[i], [&]() -> AttachmentRecord& { return *st.attachment; }, cell,
                st);
        case Target::Special:
            return specialTags()[i].apply(cell, st);
    }
}

bool readsInPass(const Route& route, bool attachmentPass) {
    if (route.target != Target::Special)
        return (route.target == Target::Attachment) == attachmentPass;
    switch (specialTags()[route.index].pass) {
        case RulePass::Item:
            return !attachmentPass;
        case RulePass::Attachment:
            return attachmentPass;
        case RulePass::Both:
            return true;
    }
    return false;
}

void dispatchCell(const PropertyCell& cell, DispatchState& st) {
    const bool attachmentPass = st.attachment != nullptr;
    std::uint32_t tag = cell.storedId;
    if (cell.storedId >= kFirstNamedId) {
        if (isKeywords(cell) || (!cell.named && isCategoriesCandidate(cell.storedId))) {
            if (!attachmentPass)
                ApplyCategoriesCandidate(cell, st);
            return;
        }
        // Unresolved ids would put arbitrary values into contact, task and appointment fields.
        if (!cell.named || cell.named->kind != NamedKind::Numeric)
            return;
        // Numbers below the named range (the meeting set's month mask 0x0017, meeting type
        // 0x0026, ...) are no tags: taken as tags they would overwrite the message's own values.
        if (cell.id < kFirstNamedId)
            return;
        tag = cell.id;
    }
    if (tag > 0xFFFF)
        return;
    const Route* route = findRoute(static_cast<std::uint16_t>(tag));
    if (!route || !readsInPass(*route, attachmentPass))
        return;
    applyRoute(*route, cell, st);
}

void dispatchRow(const PropertyRow& row, DispatchState& st) {
    for (const PropertyCell& cell : row.cells)
        dispatchCell(cell, st);
    ResolveAppointmentTimes(st);
}

}  // namespace

void ParsePropertyContext(const PropertyRow& row, DecodedItem& item,
                          AttachmentRecord* currentAttachment, const ParseSettings& settings) {
    DispatchState st{item, currentAttachment, settings};
    dispatchRow(row, st);
}

void ParsePropertyContextTaking(PropertyRow& row, DecodedItem& item,
                                AttachmentRecord* currentAttachment,
                                const ParseSettings& settings) {
    DispatchState st{item, currentAttachment, settings};
    st.rowGivenUp = true;
    dispatchRow(row, st);
}

void ParseRecipientRow(const PropertyRow& row, RecipientRecord& recipient,
                       const TextContext& text) {
    DecodedItem unused;
    const ParseSettings settings{{}, false, text};
    DispatchState st{unused, nullptr, settings};
    for (const PropertyCell& cell : row.cells) {
        const auto* rule =
            std::find_if(std::begin(kRecipientRules), std::end(kRecipientRules),
                         [&](const auto& r) { return r.tag == cell.storedId && r.tag != 0; });
        if (rule != std::end(kRecipientRules))
            applyRule(
                *rule, [&]() -> RecipientRecord& { return recipient; }, cell, st);
    }
}

}  // namespace velmarq::pst
