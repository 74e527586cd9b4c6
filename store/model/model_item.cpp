#include "store/model/model_item.h"

#include "store/model/class_fields.h"
#include "store/model/dist_list_members.h"
#include "store/model/html_body.h"
#include "store/model/message_text.h"
#include "store/model/named_props.h"
#include "store/model/prop_tags.h"
#include "store/model/rtf_compress.h"
#include "store/model/subject.h"

namespace velmarq::store {
namespace {

struct DisplayListSlot {
    PropTag tag;
    RecipientType type;
};
constexpr std::array<DisplayListSlot, 3> kDisplayLists{{
    {PR_DISPLAY_TO, RecipientType::To},
    {PR_DISPLAY_CC, RecipientType::Cc},
    {PR_DISPLAY_BCC, RecipientType::Bcc},
}};

std::size_t displayListSlot(PropId id) {
    for (std::size_t i = 0; i < kDisplayLists.size(); ++i)
        if (tagId(kDisplayLists[i].tag) == id)
            return i;
    return 0;
}

std::optional<PropValue> textValue(std::optional<std::string> text) {
    return text ? std::optional<PropValue>(std::move(*text)) : std::nullopt;
}

std::optional<PropValue> valueAt(const PropValue* value) {
    return value ? std::optional<PropValue>(*value) : std::nullopt;
}

}  // namespace

ModelItem::ModelItem(NameRegistry& names, MapiMessage message)
    : names_(names), message_(std::move(message)) {}

const NamedPropKey& ModelItem::namedKey(PropTag tag) const {
    const NamedPropKey* key = names_.keyOf(tagId(tag));
    if (key == nullptr)
        throw StoreError(StoreErrorCode::NotFound,
                         tagText(tag) + ": no named property has that id in this store");
    return *key;
}

void ModelItem::setField(PropTag tag, const PropValue& value) {
    if (isNamedId(tagId(tag))) {
        message_.named.set(namedKey(tag), tagType(tag), value);
        return;
    }
    if (const ItemPropertyRow* row = ruledRowForTag(tag)) {
        if (auto fitted = tryCoerceValue(value, row->valueType)) {
            apply(*row, *fitted);
            return;
        }
    }
    message_.props.set(tag, value);
    if (tagId(tag) == tagId(PR_HTML))
        htmlText_.reset();  // HTML bytes put as they are: nothing left to re-encode
}

std::optional<PropValue> ModelItem::field(PropTag tag) const {
    if (!isNamedId(tagId(tag)))
        return valueAt(message_.props.get(tag));
    const auto* entry = message_.named.find(namedKey(tag));
    if (entry == nullptr ||
        (tagType(tag) != PT_UNSPECIFIED && storedType(tagType(tag)) != entry->type))
        return std::nullopt;
    return entry->value;
}

PropTag ModelItem::namedPropertyTag(const NamedPropKey& key) {
    return makeTag(names_.idFor(key), PT_UNSPECIFIED);
}

void ModelItem::set(ItemProperty property, const PropValue& value) {
    const ItemPropertyRow& row = itemPropertyRow(property);
    apply(row, coerceValue(value, row.valueType));
}

void ModelItem::apply(const ItemPropertyRow& row, const PropValue& value) {
    switch (row.rule) {
        case PropertyRule::Plain:
        case PropertyRule::Body:
        case PropertyRule::SenderName:
            setTarget(message_, row.target, value);
            break;
        case PropertyRule::Subject: {
            const auto& subject = std::get<std::string>(value);
            const SubjectParts parts = splitSubject(subject);
            message_.props.set(PR_SUBJECT, subject);
            message_.props.set(PR_SUBJECT_PREFIX, parts.prefix);
            message_.props.set(PR_NORMALIZED_SUBJECT, parts.normalized);
            break;
        }
        case PropertyRule::Html:
            htmlText_ = std::get<std::string>(value);
            writeHtml();
            break;
        case PropertyRule::CodePage:
            requestedCodePage_ = std::get<std::int32_t>(value);
            if (htmlText_)
                writeHtml();
            else
                message_.props.set(PR_INTERNET_CPID, *requestedCodePage_);
            break;
        case PropertyRule::Rtf:
            message_.props.set(PR_RTF_COMPRESSED, compressRtf(std::get<std::string>(value)));
            message_.props.set(PR_RTF_IN_SYNC, true);
            break;
        case PropertyRule::DisplayList:
            displayPut_[displayListSlot(static_cast<PropId>(row.target.id))] =
                std::get<std::string>(value);
            refreshDisplayLists();
            break;
        case PropertyRule::Ignored:
            break;
    }
}

void ModelItem::writeHtml() {
    const EncodedHtml encoded =
        encodeHtmlBody(*htmlText_, requestedCodePage_.value_or(kCodePageUtf8));
    message_.props.set(PR_HTML, encoded.bytes);
    message_.props.set(PR_INTERNET_CPID, encoded.codePage);
}

void ModelItem::refreshDisplayLists() {
    for (std::size_t i = 0; i < kDisplayLists.size(); ++i) {
        const auto& slot = kDisplayLists[i];
        if (hasRecipientsOfType(message_.recipients, slot.type))
            message_.props.set(slot.tag, displayList(message_.recipients, slot.type));
        else if (displayPut_[i])
            message_.props.set(slot.tag, *displayPut_[i]);
        else
            message_.props.erase(slot.tag);
    }
}

std::optional<PropValue> ModelItem::get(ItemProperty property) const {
    const ItemPropertyRow& row = itemPropertyRow(property);
    switch (row.rule) {
        case PropertyRule::Body:
            return textValue(bodyTextOf(message_));
        case PropertyRule::Html:
            return textValue(htmlText_ ? htmlText_ : htmlTextOf(message_));
        case PropertyRule::Rtf:
            return textValue(rtfTextOf(message_));
        case PropertyRule::SenderName:
            if (const auto* name = message_.props.get(PR_SENDER_NAME))
                return *name;
            return valueAt(message_.props.get(PR_SENT_REPRESENTING_NAME));
        case PropertyRule::Ignored:
            return std::nullopt;
        default:
            return valueAt(getTarget(message_, row.target));
    }
}

void ModelItem::requireClass(ItemClassKind kind, const char* what) const {
    const ItemClassKind actual = itemClassKind(message_.props.text(PR_MESSAGE_CLASS));
    if (actual != kind)
        throw StoreError(
            StoreErrorCode::UnknownProperty,
            std::string(what) + " is not a property of a " + itemClassKindName(actual));
}

void ModelItem::setClassField(std::uint32_t field, const PropValue& value) {
    putClassField(itemClassKind(message_.props.text(PR_MESSAGE_CLASS)), field, value);
}

void ModelItem::setClassField(ItemClassKind kind, std::uint32_t field, const PropValue& value) {
    putClassField(kind, field, value);
}

// Not virtual: both calls reach it once, so that a recording item records one call.
void ModelItem::putClassField(ItemClassKind kind, std::uint32_t field, const PropValue& value) {
    const ClassFieldRow* row = findClassField(kind, field);
    if (row == nullptr)
        throw StoreError(
            StoreErrorCode::UnknownProperty,
            "field " + tagText(field) + " is not a field of a " + itemClassKindName(kind));
    PropValue stored = value;
    if (row->rule == FieldRule::PercentToFraction)
        stored = std::get<std::int32_t>(coerceValue(value, PT_LONG)) / 100.0;
    stored = coerceValue(stored, row->target.type);
    setTarget(message_, row->target, stored);
    if (row->also.exists())
        setTarget(message_, row->also, stored);
    if (row->rule == FieldRule::ListName)
        set(ItemProperty::Subject, stored);
}

void ModelItem::setContactPicture(SharedBytes picture, std::string_view attachmentName) {
    requireClass(ItemClassKind::Contact, "the contact picture");
    const std::string_view name = attachmentName.empty() ? "ContactPicture.jpg" : attachmentName;
    attachments_.addBytes(std::move(picture), name).setField(PR_ATTACHMENT_CONTACTPHOTO, true);
    setTarget(message_, PidLidHasPicture, true);
}

void ModelItem::addDistListMember(std::string_view name, std::string_view address,
                                  std::string_view addressType) {
    requireClass(ItemClassKind::DistList, "a member");
    appendDistListMember(message_, name, address, addressType);
}

void ModelItem::addRecipient(const Recipient& recipient) {
    const auto rowId = static_cast<std::int32_t>(message_.recipients.size());
    message_.recipients.push_back(makeRecipientRow(recipient, rowId));
    refreshDisplayLists();
}

}  // namespace velmarq::store
